#include "platform/content/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads at most `most` bytes from `offset` on of a regular file, whose whole size goes to
// `size`: one open, one status and the reads, no stream and no separate look at the path first.
template <class Buffer>
bool ReadInto(const std::filesystem::path& file, Buffer& bytes, std::string* why, uintmax_t offset,
              uintmax_t most, uintmax_t* size) {
    bytes.clear();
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

} // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why) {
    return ReadInto(file, bytes, why, 0, ALL, nullptr);
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string* why) {
    return ReadInto(file, bytes, why, 0, ALL, nullptr);
}

bool ReadFileStart(const std::filesystem::path& file, size_t most, std::vector<uint8_t>& bytes,
                   uintmax_t& size, std::string* why) {
    return ReadInto(file, bytes, why, 0, most, &size);
}

bool ReadFileRange(const std::filesystem::path& file, uintmax_t offset, size_t length,
                   std::vector<uint8_t>& bytes) {
    uintmax_t size = 0;
    return ReadInto(file, bytes, nullptr, offset, length, &size) && bytes.size() == length;
}
