#include "AllocationCounter.h"
#include "platform/KeyValueStore.h"

#include <gtest/gtest.h>

namespace {

// Keys made room for are not held until set, and setting and saving them (the level's end saving
// progress) allocates nothing, however often.
TEST(KeyValueStoreReuse, ReservedKeysAreHeldOnlyOnceSetAndSavingThemAllocatesNothing) {
    KeyValueStore store(":memory:");
    store.SetInt("sound", 1);
    store.Save();
    store.ReserveKeys({"level", "money", "sound"});
    EXPECT_FALSE(store.HasKey("level")) << "room for a key is not the key";
    EXPECT_EQ(store.GetInt("money", -1), -1);
    EXPECT_EQ(store.values().size(), 1u);

    const size_t before = allocationCount();
    for (int round = 1; round <= 5; ++round) {
        store.SetInt("level", round + 1);
        store.SetInt("money", round * 10);
        store.SetInt("level", round + 2); // marked once
        store.SetInt("sound", round % 2);
        store.Save();
    }
    store.DeleteKey("money");
    store.Save();
    EXPECT_EQ(allocationCount() - before, 0u);

    EXPECT_EQ(store.GetInt("level", 0), 7);
    EXPECT_FALSE(store.HasKey("money"));
    EXPECT_EQ(store.GetInt("sound", -1), 1);
    store.SetInt("money", 3);
    EXPECT_EQ(store.GetInt("money", 0), 3) << "a key set again after its deletion";
}

} // namespace
