// `dronerun balance`: the weak bot's handicap, and reports that repeat for a seed whether the
// runs share one thread or many (which they can only if two Worlds on two threads share nothing).

#include "app/headless/BalanceChart.h"
#include "app/headless/BalanceReport.h"
#include "app/headless/BalanceRunner.h"
#include "app/headless/BotHandicap.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

BalanceOptions TwoLevels(int threads) {
    BalanceOptions options;
    options.contentDir = DRONERUN_CONTENT_DIR;
    options.runs = 3;
    options.levels = {2, 7};
    options.seed = 11;
    options.threads = threads;
    options.skills = {0.0f, 1.0f};
    return options;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(BotHandicapTest, FullSkillAimsAtTheLineAtOnceAndWeakSkillLateAndOff) {
    BotHandicap best(1.0f, 3);
    BotHandicap weak(0.0f, 3);
    double now = 0.0;
    EXPECT_FLOAT_EQ(best.Aim(now, 0.0f), 0.0f);
    weak.Aim(now, 0.0f);
    // A new line at 1 s: the skilled hand is there on the same frame, the weak one still on the
    // old line a moment later (its delay is at least half of MAX_DELAY), then on the new one
    // within the shake.
    now = 1.0;
    EXPECT_FLOAT_EQ(best.Aim(now, 2.0f), 2.0f);
    const float early = weak.Aim(now, 2.0f);
    EXPECT_LT(std::abs(early - 0.0f), BotHandicap::MAX_SHAKE + 1e-4f);
    EXPECT_GT(std::abs(early - 2.0f), 2.0f - BotHandicap::MAX_SHAKE - 1e-4f);
    now += BotHandicap::MAX_DELAY * 1.5 + 0.01;
    const float late = weak.Aim(now, 2.0f);
    EXPECT_LE(std::abs(late - 2.0f), BotHandicap::MAX_SHAKE + 1e-4f);

    // The same seed is the same hand; another seed another.
    BotHandicap again(0.0f, 3);
    BotHandicap other(0.0f, 4);
    std::vector<float> b, c;
    for (int frame = 0; frame < 120; ++frame) {
        const double t = frame / 60.0;
        const float target = frame < 60 ? 0.0f : 1.5f;
        b.push_back(again.Aim(t, target));
        c.push_back(other.Aim(t, target));
    }
    BotHandicap replay(0.0f, 3);
    for (int frame = 0; frame < 120; ++frame) {
        EXPECT_EQ(replay.Aim(frame / 60.0, frame < 60 ? 0.0f : 1.5f), b[static_cast<size_t>(frame)]);
    }
    EXPECT_NE(b, c);
}

TEST(BalanceRunnerTest, TheSameSeedWritesTheSameReportOnOneThreadOrMany) {
    const fs::path dir = fs::temp_directory_path() / ("dronerun-balance-" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string csv[2];
    std::string svg;
    for (int i = 0; i < 2; ++i) {
        BalanceOptions options = TwoLevels(i == 0 ? 1 : 4);
        options.outDir = (dir / std::to_string(i)).string();
        std::ostringstream out, err;
        ASSERT_EQ(BalanceRunner(options).Run(out, err), 0) << err.str();
        csv[i] = ReadAll(fs::path(options.outDir) / "balance.csv");
        if (i == 0) {
            svg = ReadAll(fs::path(options.outDir) / "balance.svg");
            EXPECT_EQ(ReadAll(fs::path(options.outDir) / "balance.txt"),
                      out.str().substr(0, out.str().find("dronerun: wrote")));
        }
    }
    EXPECT_EQ(csv[0], csv[1]);

    // Two levels, four players each: the auto bot at 0 and 1, idle and straight.
    std::istringstream lines(csv[0]);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 28), "level,levelIndex,player,skil");
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 8u);
    // The best bot wins both levels; idle loses level 2 at the first wall.
    EXPECT_EQ(rows[1].substr(0, 25), "2,1,auto,1.00,3,3,0,0,1.0");
    EXPECT_EQ(rows[2].substr(0, 25), "2,1,idle,1.00,3,0,3,0,0.0");
    EXPECT_EQ(rows[5].substr(0, 25), "7,6,auto,1.00,3,3,0,0,1.0");

    // The chart names every player and draws a point per level on each win-rate line.
    for (const char* label : {"auto 0.00", "auto 1.00", "idle", "straight", ">L2<", ">L7<"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
    fs::remove_all(dir);
}

TEST(BalanceRunnerTest, LevelsAreThoseTheContentHasAndAMissingOneIsAFault) {
    std::vector<int> levels = BalanceRunner::LevelsIn(DRONERUN_CONTENT_DIR);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 1);
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i], static_cast<int>(i) + 1);
    }
    const fs::path empty = fs::temp_directory_path() / ("dronerun-nolevels-" + std::to_string(getpid()));
    fs::create_directories(empty);
    BalanceOptions options = TwoLevels(1);
    options.contentDir = empty.string();
    options.levels.clear();
    std::vector<BalanceRow> rows;
    std::vector<std::string> faults;
    EXPECT_FALSE(BalanceRunner(options).Play(rows, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("no levels"), std::string::npos);
    fs::remove_all(empty);
}
