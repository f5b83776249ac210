#include "platform/content/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<int64_t>(t.tv_nsec);
}

int64_t ClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

void Describe(const struct stat& status, int64_t takenNs, FileStamp& stamp) {
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = static_cast<uint64_t>(status.st_size);
#ifdef __APPLE__
    stamp.modifiedNs = Nanoseconds(status.st_mtimespec);
    stamp.changedNs = Nanoseconds(status.st_ctimespec);
#else
    stamp.modifiedNs = Nanoseconds(status.st_mtim);
    stamp.changedNs = Nanoseconds(status.st_ctim);
#endif
    stamp.takenNs = takenNs;
}

// Reads at most `most` bytes from `offset` on of a regular file, whose whole size goes to
// `size`: one open, one status and the reads, no stream and no separate look at the path first.
template <class Buffer>
bool ReadInto(const std::filesystem::path& file, Buffer& bytes, std::string* why, uintmax_t offset,
              uintmax_t most, uintmax_t* size, FileStamp* stamp = nullptr) {
    bytes.clear();
    // Taken before the file is opened, so a change made while it is read counts as unsettled.
    const int64_t takenNs = ClockNow();
    auto fail = [&](std::string reason) {
        bytes.clear();
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return false;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::error_code ec;
        return fail(std::filesystem::is_directory(file, ec) ? "is a folder, not a file" : "cannot be read");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail("cannot be read");
    }
    if (S_ISDIR(status.st_mode)) {
        return fail("is a folder, not a file");
    }
    if (!S_ISREG(status.st_mode)) {
        // Pipes and devices have no size to read up to.
        return fail("cannot be read");
    }
    const auto whole = static_cast<uintmax_t>(status.st_size);
    if (stamp != nullptr) {
        Describe(status, takenNs, *stamp);
    }
    if (size != nullptr) {
        *size = whole;
    }
    if (whole > MAX_CONTENT_FILE_BYTES) {
        return fail("is " + std::to_string(whole) + " bytes, more than the 64 MB a content file may hold");
    }
    if (offset > whole) {
        return fail("cannot be read");
    }
    bytes.resize(static_cast<size_t>(std::min(whole - offset, most)));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, reinterpret_cast<char*>(bytes.data()) + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // An error, or the file grew shorter while it was read.
            return fail("cannot be read");
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

constexpr uintmax_t ALL = UINTMAX_MAX;

// Small files read whole, kept for the process with the stamp they were read with: every World
// reads the same content files again, and a settled file whose stamp is unchanged is handed out
// after one status call instead of an open, a status, the reads and a close.
class KeptFiles {
public:
    static KeptFiles& Instance() {
        static KeptFiles kept;
        return kept;
    }

    // The whole file (its stamp now in `stamp`) when it is kept and unchanged since.
    template <class Buffer> bool Find(const std::filesystem::path& file, Buffer& bytes, FileStamp& stamp) {
        FileStamp kept;
        {
            std::lock_guard lock(mutex_);
            auto it = entries_.find(file.native());
            if (it == entries_.end()) {
                return false;
            }
            kept = it->second.stamp;
        }
        if (!StampFile(file, stamp) || !stamp.SameVersion(kept)) {
            return false;
        }
        std::lock_guard lock(mutex_);
        auto it = entries_.find(file.native());
        if (it == entries_.end() || !it->second.stamp.SameVersion(stamp)) {
            return false;
        }
        const std::string& keptBytes = it->second.bytes;
        bytes.resize(keptBytes.size());
        std::memcpy(bytes.data(), keptBytes.data(), keptBytes.size());
        return true;
    }

    // Keeps the whole file read with `stamp` when it had settled and is small enough.
    template <class Buffer>
    void Keep(const std::filesystem::path& file, const Buffer& bytes, const FileStamp& stamp) {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(file.native()); it != entries_.end()) {
            keptBytes_ -= it->second.bytes.size();
            entries_.erase(it);
        }
        if (!stamp.Settled() || bytes.size() > MAX_FILE_BYTES) {
            return;
        }
        if (keptBytes_ + bytes.size() > MAX_KEPT_BYTES) {
            entries_.clear();
            keptBytes_ = 0;
        }
        keptBytes_ += bytes.size();
        entries_[file.native()] =
            Entry{stamp, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
    }

private:
    static constexpr size_t MAX_FILE_BYTES = 256u * 1024u;
    static constexpr size_t MAX_KEPT_BYTES = 16u * 1024u * 1024u;

    struct Entry {
        FileStamp stamp;
        std::string bytes;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    size_t keptBytes_ = 0;
};

template <class Buffer>
bool ReadWhole(const std::filesystem::path& file, Buffer& bytes, std::string* why, FileStamp& stamp) {
    KeptFiles& kept = KeptFiles::Instance();
    if (kept.Find(file, bytes, stamp)) {
        return true;
    }
    if (!ReadInto(file, bytes, why, 0, ALL, nullptr, &stamp)) {
        return false;
    }
    kept.Keep(file, bytes, stamp);
    return true;
}

} // namespace

bool FileStamp::SameVersion(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

bool FileStamp::Settled() const {
    return std::max(modifiedNs, changedNs) < takenNs - SETTLE_NS;
}

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why,
                   FileStamp& stamp) {
    return ReadInto(file, bytes, why, 0, ALL, nullptr, &stamp);
}

bool StampFile(const std::filesystem::path& file, FileStamp& stamp) {
    const int64_t takenNs = ClockNow();
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return false;
    }
    Describe(status, takenNs, stamp);
    return true;
}

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why) {
    FileStamp stamp;
    return ReadWhole(file, bytes, why, stamp);
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string* why) {
    FileStamp stamp;
    return ReadWhole(file, bytes, why, stamp);
}

bool ReadFileStart(const std::filesystem::path& file, size_t most, std::vector<uint8_t>& bytes,
                   uintmax_t& size, std::string* why) {
    FileStamp stamp;
    if (KeptFiles::Instance().Find(file, bytes, stamp)) {
        size = stamp.size;
        bytes.resize(std::min(bytes.size(), most));
        return true;
    }
    return ReadInto(file, bytes, why, 0, most, &size);
}

bool ReadFileRange(const std::filesystem::path& file, uintmax_t offset, size_t length,
                   std::vector<uint8_t>& bytes) {
    uintmax_t size = 0;
    return ReadInto(file, bytes, nullptr, offset, length, &size) && bytes.size() == length;
}
