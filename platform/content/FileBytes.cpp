#include "platform/content/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One open, one status and the reads: no stream, and no separate look at the path first.
template <class Buffer> bool ReadInto(const std::filesystem::path& file, Buffer& bytes, std::string* why) {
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
    const auto size = static_cast<uintmax_t>(status.st_size);
    if (size > MAX_CONTENT_FILE_BYTES) {
        return fail("is " + std::to_string(size) + " bytes, more than the 64 MB a content file may hold");
    }
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, reinterpret_cast<char*>(bytes.data()) + done, bytes.size() - done);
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

} // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why) {
    return ReadInto(file, bytes, why);
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string* why) {
    return ReadInto(file, bytes, why);
}
