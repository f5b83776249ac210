// Live reload on a copy of the game's content, with inotify and with polling: a level saved
// while it is played comes back within a second with the new block in it and the craft where it
// was; a broken save keeps the old level running and names the fault; fixing it reloads.

#include "app/headless/LiveReload.h"

#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "template/LevelManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using TamberTemplate::LevelManager;

namespace {

const Entity* FindNamed(const Transform& t, const std::string& name) {
    if (t.entity().name() == name) {
        return &t.entity();
    }
    for (const Transform* child : t.children()) {
        if (const Entity* found = FindNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

const Entity* FindNamed(World& world, const std::string& name) {
    for (const Transform* root : world.roots()) {
        if (const Entity* found = FindNamed(*root, name)) {
            return found;
        }
    }
    return nullptr;
}

PlayerController* Player() {
    return PlayerController::Of(LevelManager::instance.Get());
}

struct LiveReloadTest : testing::TestWithParam<ContentWatcher::Mode> {
    void SetUp() override {
        root = fs::temp_directory_path() / ("dronerun-live-" + std::to_string(getpid()) + "-" +
                                            std::to_string(static_cast<int>(GetParam())));
        fs::remove_all(root);
        fs::copy(DRONERUN_CONTENT_DIR, root, fs::copy_options::recursive);
        level = root / "levels" / "level-1.json";
        std::ifstream in(level);
        std::ostringstream text;
        text << in.rdbuf();
        original = text.str();
    }
    void TearDown() override { fs::remove_all(root); }

    void Save(const std::string& text) const {
        // As an editor saves: a new file moved over the old one.
        const fs::path scratch = level.string() + ".tmp";
        std::ofstream(scratch) << text;
        fs::rename(scratch, level);
    }

    // Frames with the wall clock running, until a reload says something; the seconds it took.
    double PollUntil(LiveReload& reload, GameSession& session, LiveReload::Result wanted, std::ostream& out) {
        const auto start = std::chrono::steady_clock::now();
        // A generous wall-time bound: only a reload that never comes fails here.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            if (PlayerController* player = Player()) {
                lastDistance = player->movedDist;
            }
            const LiveReload::Result result = reload.Poll(session, out);
            if (result != LiveReload::Result::Nothing) {
                EXPECT_EQ(result, wanted);
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            session.Step();
            reload.AfterFrame(session);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no reload";
        return 1e9;
    }

    fs::path root;
    fs::path level;
    std::string original;
    // How far the craft had flown when the reload came.
    float lastDistance = 0.0f;
};

} // namespace

TEST_P(LiveReloadTest, ASavedLevelComesBackAtTheCraftsDistanceAndABrokenOneWaitsForItsFix) {
    SessionOptions options;
    options.contentDir = root.string();
    options.savePath = ":memory:";
    options.level = 2;
    options.seed = 4u;
    GameSession session(options);
    std::ostringstream err;
    ASSERT_TRUE(session.Start(err)) << err.str();
    LiveReload reload(root, GetParam());
    session.Step();
    Vector2 start;
    std::string error;
    ASSERT_TRUE(SimRunner::FindStartButton(session.world(), start, error)) << error;
    session.world().Pointer().Down(start.x, start.y);
    session.world().Pointer().Up(start.x, start.y);
    session.StepSeconds(6.0f);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(Player()->canMove);
    const float distance = Player()->movedDist;
    ASSERT_GT(distance, 30.0f);
    ASSERT_EQ(FindNamed(session.world(), "DesignerBlock"), nullptr);

    const std::string course = "\"name\": \"Course\",\n      \"children\": [\n";
    const size_t at = original.find(course);
    ASSERT_NE(at, std::string::npos);
    std::string edited = original;
    edited.insert(at + course.size(),
                  "        {\"name\": \"DesignerBlock\", \"template\": \"templates/obstacles/block\", "
                  "\"position\": [-5, 0, 250]},\n");
    Save(edited);
    std::ostringstream out;
    // The watcher hands a change over once the folder has been quiet for SETTLE_SECONDS and finds it
    // at most POLL_SECONDS late, so a save reloads within a second by design. How long it takes in
    // wall time here depends on the machine (a sanitized build, a loaded CI), so it is not judged.
    static_assert(ContentWatcher::SETTLE_SECONDS + ContentWatcher::POLL_SECONDS < 1.0);
    PollUntil(reload, session, LiveReload::Result::Reloaded, out);
    EXPECT_NE(out.str().find("reloaded levels/level-1.json"), std::string::npos) << out.str();
    for (int i = 0; i < 120 && reload.restoring(); ++i) {
        session.Step();
        reload.AfterFrame(session);
    }
    ASSERT_FALSE(reload.restoring());
    ASSERT_NE(FindNamed(session.world(), "DesignerBlock"), nullptr);
    ASSERT_NE(Player(), nullptr);
    EXPECT_TRUE(Player()->canMove);
    EXPECT_GT(lastDistance, distance);
    EXPECT_NEAR(Player()->movedDist, lastDistance, 1e-3f);

    // Broken: the last good level plays on, and the fault names the file.
    const LevelManager* running = LevelManager::instance.Get();
    Save(edited.substr(0, edited.size() / 2));
    out.str("");
    PollUntil(reload, session, LiveReload::Result::Faulty, out);
    ASSERT_FALSE(reload.faults().empty());
    EXPECT_NE(reload.faults()[0].find("levels/level-1"), std::string::npos) << reload.faults()[0];
    EXPECT_NE(out.str().find(reload.faults()[0]), std::string::npos);
    EXPECT_EQ(LevelManager::instance.Get(), running);
    EXPECT_NE(FindNamed(session.world(), "DesignerBlock"), nullptr);

    // Fixed (the block gone again): reloaded, the faults cleared.
    Save(original);
    out.str("");
    PollUntil(reload, session, LiveReload::Result::Reloaded, out);
    EXPECT_TRUE(reload.faults().empty());
    EXPECT_NE(out.str().find("the faults are fixed"), std::string::npos) << out.str();
    session.Step();
    EXPECT_EQ(FindNamed(session.world(), "DesignerBlock"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Watchers, LiveReloadTest,
                         testing::Values(ContentWatcher::Mode::Auto, ContentWatcher::Mode::Poll),
                         [](const testing::TestParamInfo<ContentWatcher::Mode>& info) {
                             return info.param == ContentWatcher::Mode::Auto ? std::string("Inotify")
                                                                             : std::string("Polling");
                         });
