// Preloaded into `dronerun sim` by the crash test (LD_PRELOAD): counts the writes and syncs that
// reach the save file and its side files, and kills the process with SIGKILL just before the
// N-th one, so the test can stop a save at every step it takes.
//
//   DRONERUN_SHIM_PATH   the save file's absolute path; every file whose path starts with it counts
//   DRONERUN_SHIM_KILL   N: SIGKILL before the N-th counted call (0 or unset: never)
//   DRONERUN_SHIM_COUNT  a file that gets the number of counted calls when the process exits

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long> counted{0};

const char* Target() {
    static const char* path = std::getenv("DRONERUN_SHIM_PATH");
    return path;
}

long KillAt() {
    static const long at = [] {
        const char* text = std::getenv("DRONERUN_SHIM_KILL");
        return text != nullptr ? std::atol(text) : 0L;
    }();
    return at;
}

bool IsSave(int fd) {
    const char* target = Target();
    if (target == nullptr || fd < 0) {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    return std::strncmp(path, target, std::strlen(target)) == 0;
}

void Count(int fd) {
    if (!IsSave(fd)) {
        return;
    }
    const long n = ++counted;
    if (KillAt() > 0 && n == KillAt()) {
        kill(getpid(), SIGKILL);
    }
}

template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Report {
    ~Report() {
        if (const char* file = std::getenv("DRONERUN_SHIM_COUNT")) {
            if (FILE* out = std::fopen(file, "w")) {
                std::fprintf(out, "%ld\n", counted.load());
                std::fclose(out);
            }
        }
    }
} report;

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    Count(fd);
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Count(fd);
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    Count(fd);
    return real(fd, buffer, size, offset);
}

int fsync(int fd) {
    static auto real = Real<int (*)(int)>("fsync");
    Count(fd);
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = Real<int (*)(int)>("fdatasync");
    Count(fd);
    return real(fd);
}

int ftruncate(int fd, off_t length) {
    static auto real = Real<int (*)(int, off_t)>("ftruncate");
    Count(fd);
    return real(fd, length);
}

} // extern "C"
