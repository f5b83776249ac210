// Replay files written and read back: time steps and positions come back as the very floats
// given, and the replay folder keeps the newest run replays and every one kept with F9.

#include "app/headless/Replay.h"

#include "app/headless/ReplayFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test processes running side by side apart. Whatever an earlier
// process with the same id left there is removed first, so a test starts on an empty folder, which
// it removes itself at its end.
fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(ReplayTest, AWrittenReplayReadsBackExactly) {
    Replay replay;
    replay.level = 4;
    replay.playedLevel = 4;
    replay.levelIndex = 3;
    replay.platform = PlatformChoice::Editor;
    replay.size = {720, 1280};
    // This is 2^32 - 1, a value that a signed 32-bit integer or a float on the way to the file or
    // back would change.
    replay.seed = 4294967295u;
    replay.contentHash = "0123456789abcdef";
    replay.store = {{"level", 4}, {"money", -7}, {"tutorial-sample", 2}};
    // The entries cover the shapes a line can take: a frame with one event, one with none, a
    // restart with no time step, and a frame with two events whose order must hold. The floats
    // need many digits or an exponent, so text written with too little precision reads back as a
    // different number.
    replay.entries = {
        {false, 0.0166666675f, {{PointerEventType::Down, {540.25f, 399.9999f}}}},
        {false, 1e-4f, {}},
        {true, 0.0f, {}},
        {false,
         0.1f,
         {{PointerEventType::Move, {1e-7f, 1919.5f}}, {PointerEventType::Up, {3.14159274f, -2.0f}}}}};
    const fs::path dir = TempDir("dronerun-replay-");
    std::string error;
    ASSERT_TRUE(replay.Write(dir / "r.jsonl", error)) << error;
    Replay back;
    ASSERT_TRUE(Replay::Read(dir / "r.jsonl", back, error)) << error;
    EXPECT_EQ(back.level, replay.level);
    EXPECT_EQ(back.levelIndex, 3);
    EXPECT_EQ(back.platform, PlatformChoice::Editor);
    EXPECT_EQ(back.size, replay.size);
    EXPECT_EQ(back.seed, replay.seed);
    EXPECT_EQ(back.store, replay.store);
    ASSERT_EQ(back.entries.size(), replay.entries.size());
    for (size_t i = 0; i < replay.entries.size(); ++i) {
        const ReplayEntry& a = replay.entries[i];
        const ReplayEntry& b = back.entries[i];
        EXPECT_EQ(b.restart, a.restart);
        // EXPECT_EQ compares floats exactly, with no tolerance, so a single rounded bit fails
        // here.
        EXPECT_EQ(b.dt, a.dt) << i;
        ASSERT_EQ(b.events.size(), a.events.size());
        for (size_t e = 0; e < a.events.size(); ++e) {
            EXPECT_EQ(b.events[e].type, a.events[e].type);
            EXPECT_EQ(b.events[e].position.x, a.events[e].position.x);
            EXPECT_EQ(b.events[e].position.y, a.events[e].position.y);
        }
    }
    // The sum is 0.1167666675 s, to which the restart adds nothing. A tolerance is needed because
    // the steps are stored as floats while the expected sum is worked out in doubles.
    EXPECT_NEAR(back.Seconds(), 0.0166666675 + 1e-4 + 0.1, 1e-6);
    fs::remove_all(dir);
}

TEST(ReplayTest, TheFolderKeepsTheNewestRunsAndEveryKeptOne) {
    const fs::path dir = TempDir("dronerun-replays-");
    ReplayFolder folder(dir);
    Replay replay;
    replay.playedLevel = 3;
    std::string error;
    // All in one second: the names still differ.
    std::vector<fs::path> written;
    for (int i = 0; i < ReplayFolder::KEEP + 5; ++i) {
        written.push_back(folder.Save(replay, false, 1767000000, error));
        ASSERT_FALSE(written.back().empty()) << error;
        // The kept replay is saved right after run 2, among the runs 0 to 4 that the later saves
        // push out. If it counted as a run it would be gone by the end.
        if (i == 2) {
            ASSERT_FALSE(folder.Save(replay, true, 1767000000, error).empty()) << error;
        }
    }
    std::vector<fs::path> runs = folder.Runs();
    ASSERT_EQ(runs.size(), static_cast<size_t>(ReplayFolder::KEEP));
    EXPECT_EQ(runs.back(), written.back());
    EXPECT_FALSE(fs::exists(written.front()));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        kept += name.starts_with("f9-") ? 1 : 0;
        // The level in the name comes from playedLevel, the only level set here. Both kinds of
        // file share this ending, so what tells apart names of the same second stands before it.
        EXPECT_TRUE(name.ends_with("-level-3.jsonl")) << name;
    }
    EXPECT_EQ(kept, 1);
    fs::remove_all(dir);
}
