/*
 * Recycles coroutine frames through per-thread linked lists, one for each size class, with the
 * links stored in the free blocks themselves. Take pops a block and Give pushes it back; both work
 * out the class from the size, so Give must receive the size that Take was given.
 */
#include "platform/RoutineFrames.h"

#include <array>
#include <new>

namespace {

constexpr std::size_t SMALLEST = 64;
constexpr int CLASSES = 5; // 64, 128, 256, 512 and 1024 bytes

// A free frame's first bytes link it to the next free one of its class.
struct FreeFrame {
    FreeFrame* next;
};

struct Stock {
    std::array<FreeFrame*, CLASSES> free{};
    std::array<int, CLASSES> count{};

    // Runs at thread exit and returns the free blocks to the heap; next is read before its block
    // is deleted.
    ~Stock() {
        for (FreeFrame* head : free) {
            while (head != nullptr) {
                FreeFrame* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

thread_local Stock stock;

// The class holding `size`, or -1 past the largest.
int ClassOf(std::size_t size) {
    std::size_t room = SMALLEST;
    for (int c = 0; c < CLASSES; ++c, room *= 2) {
        if (size <= room) {
            return c;
        }
    }
    return -1;
}

// Inverse of ClassOf: a 200-byte frame gets class 2, whose room is 64 << 2 = 256 bytes.
std::size_t RoomOf(int c) {
    return SMALLEST << c;
}

void Push(int c, void* frame) {
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = stock.free[c];
    stock.free[c] = free;
    ++stock.count[c];
}

} // namespace

namespace RoutineFrames {

void* Take(std::size_t size) {
    const int c = ClassOf(size);
    if (c < 0) {
        return ::operator new(size);
    }
    if (FreeFrame* frame = stock.free[c]) {
        stock.free[c] = frame->next;
        --stock.count[c];
        return frame;
    }
    // Allocates the whole class room, not just size, because the block may later serve a larger
    // frame of the same class.
    return ::operator new(RoomOf(c));
}

void Give(void* frame, std::size_t size) {
    const int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(frame);
        return;
    }
    Push(c, frame);
}

void Stock(int count) {
    for (int c = 0; c < CLASSES; ++c) {
        // Blocks already free count towards the target, so a repeated call only tops up.
        while (stock.count[c] < count) {
            Push(c, ::operator new(RoomOf(c)));
        }
    }
}

} // namespace RoutineFrames
