#pragma once
// The heap a headless run grows into, made ready in one step. A level's load touches a few
// megabytes of fresh heap; page by page that is a thousand faults, each dearer than the work
// it interrupts. Made room for at once and marked for large pages, the same memory comes in a
// few faults. Nothing the program computes depends on it: where the marking is not supported
// (another C library, transparent huge pages off) the heap simply grows as it always did.

#include <cstddef>

namespace HeapRoom {

// Room made at the top of the heap, and kept there rather than handed back as it empties.
constexpr size_t ROOM_BYTES = size_t{16} << 20;

// Call once, early in a process that is about to build a level; later calls do nothing.
void MakeRoom();

} // namespace HeapRoom
