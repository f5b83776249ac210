#include "app/cli/HeapRoom.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <unistd.h>

// A level's worth of small blocks fits in the room without the heap growing again, and emptied,
// the heap keeps its room for the next level rather than handing it back.
TEST(HeapRoomTest, ALevelsBlocksFitAndTheRoomIsKept) {
    HeapRoom::MakeRoom();
    HeapRoom::MakeRoom();
    void* const top = sbrk(0);
    std::vector<void*> blocks;
    blocks.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        blocks.push_back(std::malloc(1000 + i % 200));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(sbrk(0), top) << "4 MB of small blocks made the heap grow past its room";
    for (void* block : blocks) {
        std::free(block);
    }
    EXPECT_EQ(sbrk(0), top) << "the emptied room was handed back";
}
#else
TEST(HeapRoomTest, DoesNothingHarmful) {
    HeapRoom::MakeRoom();
    void* block = std::malloc(1 << 20);
    EXPECT_NE(block, nullptr);
    std::free(block);
}
#endif
