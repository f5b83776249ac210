#include "app/cli/HeapRoom.h"

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define DRONERUN_HEAP_ROOM 1
#endif

namespace HeapRoom {

#ifdef DRONERUN_HEAP_ROOM
namespace {
constexpr uintptr_t SMALL_PAGE = 4096;
// The C library's own threshold for giving a large block a mapping of its own.
constexpr size_t DEFAULT_MMAP_THRESHOLD = 128 * 1024;
// The block below the first large page, kept for good. Volatile: a block nothing reads would
// otherwise not be asked for at all.
void* volatile filler = nullptr;
} // namespace
#endif

void MakeRoom() {
#ifdef DRONERUN_HEAP_ROOM
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    // The next growth of the heap adds the whole room, and an emptied top stays. While the room
    // is made, blocks as large as it come from the heap rather than from a mapping of their own.
    mallopt(M_TOP_PAD, static_cast<int>(ROOM_BYTES));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(ROOM_BYTES * 2));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(ROOM_BYTES));
    // A block just past what the top of the heap holds now makes it grow; freed, it rejoins the top.
    const size_t top = mallinfo2().keepcost;
    void* block = std::malloc(top + 64);
    if (block != nullptr) {
        constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
        const auto start = reinterpret_cast<uintptr_t>(block);
        const auto from = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
        const auto to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(LARGE_PAGE - 1);
        std::free(block);
        if (to > from) {
            // Below the first large page the heap stays in small pages: a block kept for good
            // and never written fills it, so what the level allocates starts in the large ones.
            if (from - start > SMALL_PAGE) {
                filler = std::malloc(from - start - SMALL_PAGE / 2);
            }
            // Advice only: refused, the pages come one by one as before.
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        }
    }
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(DEFAULT_MMAP_THRESHOLD));
#endif
}

} // namespace HeapRoom
