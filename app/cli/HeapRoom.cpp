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

void MakeRoom() {
#ifdef DRONERUN_HEAP_ROOM
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    // The next growth of the heap adds the whole room, and an emptied top stays.
    mallopt(M_TOP_PAD, static_cast<int>(ROOM_BYTES));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(ROOM_BYTES * 2));
    // A block just past what the top of the heap holds now makes it grow; freed, it rejoins the top.
    const size_t top = mallinfo2().keepcost;
    void* block = std::malloc(top + 64);
    if (block == nullptr) {
        return;
    }
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    const auto from = (reinterpret_cast<uintptr_t>(block) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const auto to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(LARGE_PAGE - 1);
    std::free(block);
    if (to > from) {
        // Advice only: refused, the pages come one by one as before.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
}

} // namespace HeapRoom
