#include "app/cli/RunArena.h"

#include <cstdint>

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__) &&                            \
    !defined(__SANITIZE_THREAD__)
#include <atomic>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#define DRONERUN_RUN_ARENA 1
#endif

namespace {

#ifdef DRONERUN_RUN_ARENA
constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
// What operator new promises every block.
constexpr uintptr_t ALIGNMENT = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Zero until the arena starts: no block is then inside it.
std::atomic<uintptr_t> begin{0};
std::atomic<uintptr_t> end{0};
std::atomic<uintptr_t> next{0};

void* FromArena(size_t size) {
    const uintptr_t from = begin.load(std::memory_order_relaxed);
    const uintptr_t to = end.load(std::memory_order_relaxed);
    // Also what could not be rounded up without wrapping around.
    if (from == 0 || size > to - from) {
        return nullptr;
    }
    // Zero bytes still take a place of their own: every block has an address of its own.
    const uintptr_t need = size == 0 ? ALIGNMENT : (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
    uintptr_t at = next.load(std::memory_order_relaxed);
    do {
        if (need > to - at) {
            return nullptr;
        }
    } while (!next.compare_exchange_weak(at, at + need, std::memory_order_relaxed));
    return reinterpret_cast<void*>(at);
}
#endif

} // namespace

namespace RunArena {

bool Start() {
#ifdef DRONERUN_RUN_ARENA
    if (begin.load(std::memory_order_relaxed) != 0) {
        return true;
    }
    // Aligned to a large page and marked for large pages: a level's objects come in a few faults.
    void* mapped = mmap(nullptr, RESERVED_BYTES + LARGE_PAGE, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    const uintptr_t from = (reinterpret_cast<uintptr_t>(mapped) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    // Advice only: refused, the pages come one by one.
    madvise(reinterpret_cast<void*>(from), RESERVED_BYTES, MADV_HUGEPAGE);
    next.store(from, std::memory_order_relaxed);
    end.store(from + RESERVED_BYTES, std::memory_order_relaxed);
    begin.store(from, std::memory_order_release);
    return true;
#else
    return false;
#endif
}

bool Holds(const void* block) {
#ifdef DRONERUN_RUN_ARENA
    const uintptr_t from = begin.load(std::memory_order_relaxed);
    return reinterpret_cast<uintptr_t>(block) - from < end.load(std::memory_order_relaxed) - from;
#else
    (void)block;
    return false;
#endif
}

} // namespace RunArena

#ifdef DRONERUN_RUN_ARENA
// The program's own operator new and delete: the arena's while it has room, the C library's
// otherwise, as the C++ library's own would be (a new-handler asked until it gives up).
void* operator new(std::size_t size) {
    if (void* block = FromArena(size)) {
        return block;
    }
    while (true) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void operator delete(void* block) noexcept {
    if (!RunArena::Holds(block)) {
        std::free(block);
    }
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
#endif
