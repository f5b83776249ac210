// The game's own level 1 (seed 1, auto bot, reward 20) restarted at moments of its payout: the
// won level and its whole reward are saved together the moment the reward is decided, so a
// restart anywhere in the 1.5 s before the success, or a quit, pays exactly once and moves on to
// the next level.

#include "app/headless/Bot.h"
#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "game/PlayerController.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "template/GameManager.h"
#include "template/LevelManager.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using TamberTemplate::GameManager;
using TamberTemplate::LevelManager;

namespace {

struct Saved {
    int level;
    int money;
};

Saved Read(const std::string& path) {
    KeyValueStore store(path);
    return {store.GetInt("level", 1), store.GetInt("money", 0)};
}

class PayoutRestartTest : public ::testing::Test {
protected:
    PayoutRestartTest() {
        folder_ =
            fs::temp_directory_path() / ("dronerun-payout-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~PayoutRestartTest() override { fs::remove_all(folder_); }

    // Plays level 1 on a fresh save until the reward is decided, then `after` seconds more.
    std::unique_ptr<GameSession> PlayToThePayout(const std::string& save, float after) {
        SimOptions options;
        options.savePath = save;
        options.seed = 1u;
        auto session = std::make_unique<GameSession>(options);
        std::ostringstream err;
        EXPECT_TRUE(session->Start(err)) << err.str();
        World& world = session->world();
        session->Step();
        Vector2 centre;
        std::string error;
        EXPECT_TRUE(SimRunner::FindStartButton(world, centre, error)) << error;
        world.Pointer().Down(centre.x, centre.y);
        world.Pointer().Up(centre.x, centre.y);
        std::unique_ptr<Bot> bot = Bot::Make(BotKind::Auto);
        for (int frame = 0; frame < 60 * 120 && Runner().state() != PlayerController::RunnerState::Finished;
             ++frame) {
            bot->BeforeFrame(world);
            session->Step();
        }
        EXPECT_EQ(Runner().state(), PlayerController::RunnerState::Finished);
        session->StepSeconds(after);
        return session;
    }
    static PlayerController& Runner() { return *PlayerController::Of(LevelManager::instance.Get()); }

    fs::path folder_;
};

TEST_F(PayoutRestartTest, ARestartOrAQuitAnywhereInThePayoutPaysOnceAndMovesOn) {
    for (float after : {0.0f, 0.5f, 1.0f, 1.45f, 2.5f}) {
        SCOPED_TRACE(after);
        const std::string save = (folder_ / ("save-" + std::to_string(after) + ".db")).string();
        std::unique_ptr<GameSession> session = PlayToThePayout(save, after);
        GameManager& game = *GameManager::instance;
        EXPECT_EQ(Read(save).level, 2) << "saved with the reward, before any coin lands";
        EXPECT_EQ(Read(save).money, 20);
        EXPECT_LE(game.shownMoney, 20) << "the counter still counts the coins up";

        session->Restart();
        session->StepSeconds(3.0f);
        EXPECT_EQ(game.level, 2) << "the restart plays the next level, not the won one again";
        EXPECT_EQ(game.money, 20);
        EXPECT_EQ(game.shownMoney, 20) << "coins that never landed still show";
        EXPECT_EQ(Read(save).level, 2);
        EXPECT_EQ(Read(save).money, 20) << "paid exactly once";
    }
    // A quit in the middle of the payout: the session goes, coins in flight with it.
    const std::string save = (folder_ / "quit.db").string();
    PlayToThePayout(save, 0.75f).reset();
    EXPECT_EQ(Read(save).level, 2);
    EXPECT_EQ(Read(save).money, 20);
}

} // namespace
