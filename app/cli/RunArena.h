#pragma once
// Memory one headless run takes its C++ objects from and never hands back. A sim builds its
// level once and then allocates next to nothing, and what it builds lives until the process
// ends: handed out from one reserved range by moving a pointer, each object costs a few
// instructions where the C library's allocator, finding every block fresh, spends a hundred.
// What is freed stays where it lies until the process ends. Only for a process that plays one
// run and ends (sim), never for one that plays many (balance) or as long as a player likes
// (play); not in sanitized builds, whose allocator must see every block. Once the range is
// used up, allocations go to the C library again.

#include <cstddef>

namespace RunArena {

// The range reserved: address space only, memory as it is used. A level takes 6 to 8 MB, level
// 8's course five times over 13 MB.
constexpr size_t RESERVED_BYTES = size_t{64} << 20;

// From here on, C++ allocations come from the arena until it is used up. False where there is
// none (another platform, a sanitized build, no address space left); then nothing changes.
// Later calls do nothing.
bool Start();

// Whether `block` was handed out by the arena.
bool Holds(const void* block);

} // namespace RunArena
