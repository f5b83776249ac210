#include "app/cli/RunArena.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

bool Aligned(const void* block) {
    return reinterpret_cast<uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
}

} // namespace

// Each test runs in a process of its own (ctest), so starting the arena here changes no other test.
TEST(RunArenaTest, BlocksAfterTheStartAreTheArenasAlignedAndApart) {
    auto before = std::make_unique<std::string>(100, 'x');
    if (!RunArena::Start()) {
        GTEST_SKIP() << "this build has no arena";
    }
    EXPECT_FALSE(RunArena::Holds(before.get()));
    EXPECT_TRUE(RunArena::Start()) << "a second start keeps the arena";

    // Sizes that are not multiples of the alignment, and nothing at all, each get a place of their own.
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{0}, size_t{1000}, size_t{3}}) {
        auto* block = static_cast<unsigned char*>(::operator new(size));
        EXPECT_TRUE(RunArena::Holds(block)) << size;
        EXPECT_TRUE(Aligned(block)) << size;
        std::memset(block, static_cast<int>(blocks.size() + 1), size);
        blocks.emplace_back(block, size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t b = 0; b < blocks[i].second; ++b) {
            ASSERT_EQ(blocks[i].first[b], i + 1) << "block " << i << " was written over";
        }
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            EXPECT_NE(blocks[i].first, blocks[j].first) << i << " and " << j;
        }
    }
    // Given back, a block stays where it is (the arena never reuses one); one from before the start
    // goes back to the C library.
    ::operator delete(blocks[6].first, blocks[6].second);
    before.reset();
    void* after = ::operator new(8);
    EXPECT_GT(static_cast<void*>(blocks.back().first), static_cast<void*>(blocks.front().first));
    EXPECT_GT(after, static_cast<void*>(blocks.back().first));
    ::operator delete(after);
}

TEST(RunArenaTest, WhatDoesNotFitComesFromTheCLibraryAndSmallerBlocksStillFit) {
    if (!RunArena::Start()) {
        GTEST_SKIP() << "this build has no arena";
    }
    void* small = ::operator new(64);
    // More than the arena holds: address space only, never written.
    void* huge = ::operator new(RunArena::RESERVED_BYTES);
    EXPECT_FALSE(RunArena::Holds(huge));
    void* next = ::operator new(64);
    EXPECT_TRUE(RunArena::Holds(small));
    EXPECT_TRUE(RunArena::Holds(next)) << "a refused large block used up no room";
    ::operator delete(huge);
    ::operator delete(next);
    ::operator delete(small);
    // Sizes no memory holds, also those that would wrap around when rounded up, are refused.
    for (size_t impossible : {SIZE_MAX / 2, SIZE_MAX - 8, SIZE_MAX}) {
        EXPECT_THROW(static_cast<void>(::operator new(impossible)), std::bad_alloc) << impossible;
    }
}
