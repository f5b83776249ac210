/*
 * Runs whole scenes from test content on disk to check which level is loaded, how the runner is
 * put on its path and what survives a scene reload. A test usually saves a level or passes a
 * command-line one, calls Open for a fresh world, then Play, which loads the scene and steps one
 * frame. Built and Runner go through LevelManager::instance on each call, because a restart
 * replaces the scene's objects. After a restart, one step reloads the scene and a second builds
 * the level.
 */
#include "FlowFixture.h"
#include "core/Mathf.h"
#include "game/PlayerController.h"
#include "game/TimerManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "template/DataManager.h"
#include "template/DelayManager.h"
#include "template/GameManager.h"
#include "template/LaunchSettings.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"
#include "template/SoundManager.h"

#include <cctype>
#include <gtest/gtest.h>

using TamberTemplate::DataManager;
using TamberTemplate::DelayManager;
using TamberTemplate::GameManager;
using TamberTemplate::LevelManager;
using TamberTemplate::SoundManager;

namespace {

const char* FLOW_CONTENT = DRONERUN_SOURCE_DIR "/tests/template/flow-content";

// A game scene from tests/template/flow-content: levels 0 to 4, the sequence looping from 2.
struct LevelLoading : ::testing::Test {
    SaveFolder save;
    std::unique_ptr<World> world;

    void Open(PlatformKind platform, std::optional<int> askedFor = std::nullopt) {
        WorldOptions options = FlowWorldOptions(save.savePath(), platform);
        options.contentRoot = FLOW_CONTENT;
        world.reset(); // the old world goes first, so its save is closed before the new one opens it
        world = std::make_unique<World>(options);
        // Set after the world exists but before a scene is loaded, since the level number is
        // settled when GameManager is created. An empty optional means no level was asked for.
        TamberTemplate::LaunchSettings::Of(*world).level = askedFor;
    }
    // Writes through a store of its own, so the number reaches the game as a file from an earlier
    // run would: DataManager reads it when the next world creates one.
    void SaveLevel(int level) {
        KeyValueStore store(save.savePath());
        store.SetInt("level", level);
        store.Save();
    }
    // Loads the scene and runs its first frame, where the level is built.
    void Play(const std::string& scene = "game") {
        // A fatal assertion in a helper ends the helper, not the test that called it, so a test
        // can go on with no level built.
        ASSERT_TRUE(world->LoadScene(scene)) << ::testing::PrintToString(world->lastLoadErrors());
        world->Step();
    }
    LevelContainer* Built() const {
        return LevelManager::instance ? LevelManager::instance->level.Get() : nullptr;
    }
    PlayerController* Runner() const { return PlayerController::Of(LevelManager::instance.Get()); }
    // Matches "Level " plus a single digit: "Level 3" counts, while "Level Manager" and "Level 10"
    // do not. Roots already marked destroyed are left out.
    int CountRootsNamedLevel() const {
        int n = 0;
        for (Transform* root : world->roots()) {
            const std::string& name = root->entity().name();
            bool isLevel = name.size() == 7 && name.starts_with("Level ") && std::isdigit(name.back());
            n += isLevel && !root->entity().destroyed() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LevelLoading, TheSavedLevelNumberPicksTheLevelFileAndTheCraftTakesItsStart) {
    struct Case {
        int level;
        int index;
    };
    // Levels 1 to 5 map to indices 0 to 4. After that the cycle is 4 - 2 + 1 = 3 long, so level 7
    // gives 2 + (7 - 6) % 3 = 3 and level 9 is back at 2.
    for (Case c : {Case{1, 0}, Case{3, 2}, Case{5, 4}, Case{6, 2}, Case{7, 3}, Case{8, 4}, Case{9, 2}}) {
        SaveLevel(c.level);
        Open(PlatformKind::AndroidPlayer);
        Play();
        LevelContainer* level = Built();
        ASSERT_NE(level, nullptr) << "level " << c.level;
        EXPECT_EQ(level->entity().name(), "Level " + std::to_string(c.index)) << "level " << c.level;
        EXPECT_EQ(level->entity().transform().parent(), nullptr) << "a root of the scene";
        EXPECT_FLOAT_EQ(level->transform().position().z, 100.0f * c.index) << "at its stored placement";
        EXPECT_NEAR(level->transform().eulerAngles().y, 90.0f, 1e-3f);
        EXPECT_EQ(CountRootsNamedLevel(), 1);
        // The runner, placed at (25, 2, 5), goes to the nearest point of the level's path, which
        // runs 40 units along world +X from the level's origin.
        PlayerController* runner = Runner();
        ASSERT_EQ(runner->splineC.Get(), level->splineC.Get());
        ASSERT_NE(runner->splineC.Get(), nullptr);
        // The path is parallel to X and 25 lies within its 40 units, so the nearest point is 25
        // along it, whatever the height of 2 or the gap in z, which reaches 395 for index 4.
        EXPECT_NEAR(runner->movedDist, 25.0f, 1e-3f);
        EXPECT_NEAR(runner->transform().position().x, 25.0f, 1e-3f);
        EXPECT_NEAR(runner->transform().position().y, 0.0f, 1e-3f);
        EXPECT_NEAR(runner->transform().position().z, 100.0f * c.index, 1e-3f);
        EXPECT_NEAR(runner->transform().eulerAngles().y, 90.0f, 1e-2f) << "facing along the path";
        // The test levels carry their own index as drone start and one less as weapon start, so
        // the first level expects weapon -1.
        EXPECT_EQ(Runner()->currentVehicle, c.index) << "level " << c.level;
        EXPECT_EQ(Runner()->currentWeapon, c.index - 1) << "level " << c.level;
        EXPECT_FALSE(LevelManager::gameEnded);
    }
}

TEST_F(LevelLoading, InTheEditorTheLevelNumberComesFromTheCommandLine) {
    // The saved and asked-for numbers differ so that the source shows: 4 gives index 3, while the
    // saved 2 would have built "Level 1".
    SaveLevel(2);
    Open(PlatformKind::Editor, 4);
    Play();
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->entity().name(), "Level 3");
    LevelManager::instance->Success();
    EXPECT_EQ(GameManager::instance->level, 4) << "the editor never advances";
    EXPECT_EQ(KeyValueStore(save.savePath()).GetInt("level", -1), 2);
}

TEST_F(LevelLoading, ALevelNumberWithoutALevelObjectSaysSoOnceAndPlaysTheFirstLevel) {
    struct Case {
        PlatformKind platform;
        std::optional<int> askedFor;
        const char* scene;
        const char* expectedError;
    };
    // The index follows the hyphen of "level-", so -2 prints as "level--2". An asked-for 0 is
    // taken as a number and gives index -1, unlike an empty optional. In "gaps", level 6 finds no
    // object at all, while level 7 finds one that cannot serve as a level.
    const Case cases[] = {
        // The editor's construction value -1 gives index -2.
        {PlatformKind::Editor, std::nullopt, "game",
         "no level object at levels/level--2; playing levels/level-0 instead"},
        {PlatformKind::Editor, 0, "game",
         "no level object at levels/level--1; playing levels/level-0 instead"},
        {PlatformKind::Editor, 6, "gaps",
         "no level object at levels/level-5; playing levels/level-0 instead"},
        {PlatformKind::Editor, 7, "gaps",
         "no level object at levels/level-6: its root \"Level 6\" has no LevelContainer; playing "
         "levels/level-0 "
         "instead"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Open(c.platform, c.askedFor);
        Play(c.scene);
        // Comparing the whole list, not searching it, makes a repeated or additional error fail
        // the test.
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.expectedError});
        ASSERT_NE(Built(), nullptr) << c.expectedError;
        EXPECT_EQ(Built()->entity().name(), "Level 0");
        EXPECT_EQ(CountRootsNamedLevel(), 1) << "a copy without a LevelContainer is removed";
        EXPECT_EQ(Runner()->currentVehicle, 0);
    }
}

TEST_F(LevelLoading, LoopBoundsOutsideTheLevelsRefuseTheScene) {
    Open(PlatformKind::AndroidPlayer);
    LogCapture log;
    // The cycle would be 4 - 5 + 1 = 0 long. Bounds that come from a scene file are checked during
    // loading, so LoadScene returns false and no GameManager becomes the instance.
    EXPECT_FALSE(world->LoadScene("bad-bounds"));
    ASSERT_FALSE(world->lastLoadErrors().empty());
    const std::string& error = world->lastLoadErrors().front();
    EXPECT_NE(error.find("levelLoopFrom 5 and levelCount 4"), std::string::npos) << error;
    EXPECT_FALSE(GameManager::instance);
}

TEST_F(LevelLoading, RestartsKeepOneOfEachPersistentManagerAndBuildTheNextLevel) {
    SaveLevel(2);
    Open(PlatformKind::AndroidPlayer);
    Play();
    DataManager* data = DataManager::instance.Get();
    GameManager* game = GameManager::instance.Get();
    DelayManager* delays = DelayManager::instance.Get();
    game->AddMoney(7);
    EXPECT_EQ(Built()->entity().name(), "Level 1");

    LevelManager::instance->Success(); // saves level 3
    EXPECT_TRUE(LevelManager::gameEnded);
    for (int restart = 0; restart < 3; ++restart) {
        game->RestartScene();
        world->Step(); // the reload happens at the end of this frame
        world->Step(); // and the new level is built in the next one
        EXPECT_FALSE(LevelManager::gameEnded) << "cleared once the new level is built";
    }
    int dataCount = 0;
    int gameCount = 0;
    int delayCount = 0;
    // Counts live components, those on inactive children included. A dropped copy can stay
    // attached until the next step, so IsAlive decides, not mere presence.
    for (Transform* root : world->roots()) {
        for (auto* d : root->entity().GetComponentsInChildren<DataManager>(true)) {
            dataCount += d->IsAlive() ? 1 : 0;
        }
        for (auto* g : root->entity().GetComponentsInChildren<GameManager>(true)) {
            gameCount += g->IsAlive() ? 1 : 0;
        }
        for (auto* d : root->entity().GetComponentsInChildren<DelayManager>(true)) {
            delayCount += d->IsAlive() ? 1 : 0;
        }
    }
    EXPECT_EQ(dataCount, 1);
    EXPECT_EQ(gameCount, 1);
    EXPECT_EQ(delayCount, 1);
    EXPECT_EQ(DataManager::instance.Get(), data);
    EXPECT_EQ(GameManager::instance.Get(), game);
    EXPECT_EQ(DelayManager::instance.Get(), delays);
    // No success came between the three restarts, so the level stays at the 3 saved by the single
    // win, which is index 2.
    EXPECT_EQ(game->level, 3);
    EXPECT_EQ(game->money, 7);
    EXPECT_EQ(world->analytics().initializeCount(), 1);
    EXPECT_EQ(Built()->entity().name(), "Level 2");
    EXPECT_EQ(CountRootsNamedLevel(), 1) << "the old level went with the old scene";
}

TEST_F(LevelLoading, ARestartBetweenTheWinAndItsSuccessBuildsTheNextLevelAndPaysOnce) {
    SaveLevel(2);
    Open(PlatformKind::AndroidPlayer);
    Play();
    GameManager* game = GameManager::instance.Get();
    EXPECT_EQ(Built()->entity().name(), "Level 1");
    // WinLevel saves level 3 and the money at once but leaves game->level at 2, so the restart has
    // to take the pending advance itself. Otherwise the new scene would build "Level 1" again.
    game->WinLevel(9);
    game->RestartScene(); // before LevelManager.Success
    world->Step();
    world->Step();
    EXPECT_EQ(game->level, 3);
    EXPECT_EQ(Built()->entity().name(), "Level 2") << "the won level is not offered again";
    EXPECT_EQ(game->money, 9);
    game->RestartScene();
    world->Step();
    world->Step();
    EXPECT_EQ(game->level, 3) << "the advance is taken once";
    KeyValueStore reader(save.savePath());
    EXPECT_EQ(reader.GetInt("level", -99), 3);
    EXPECT_EQ(reader.GetInt("money", -99), 9);
}

TEST_F(LevelLoading, SoundsFromSceneDataFollowTheSavedSettingAndOutliveReloads) {
    {
        KeyValueStore store(save.savePath());
        store.SetInt("sound", 0);
        store.Save();
    }
    Open(PlatformKind::AndroidPlayer);
    Play();
    SoundManager* sound = SoundManager::instance.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->sounds.size(), 2u);
    AudioSource* tick = sound->sounds[0].source.Get();
    AudioSource* tock = sound->sounds[1].source.Get();
    ASSERT_TRUE(tick != nullptr && tock != nullptr);
    ASSERT_NE(tick->clip(), nullptr);
    EXPECT_EQ(tick->clip(), tock->clip()) << "one clip asset, loaded once";
    EXPECT_EQ(tick->clip()->frames(), 400);
    EXPECT_FLOAT_EQ(tick->pitch(), 1.5f);
    EXPECT_TRUE(tick->loop());
    EXPECT_TRUE(tick->isPlaying()) << "it plays on creation";
    EXPECT_EQ(tick->volume(), 0.0f);
    EXPECT_EQ(tock->volume(), 0.0f);
    const auto& plays = world->System<AudioSystem>().headless().plays();
    // A single play means that tick started by itself and tock did not. The volume belongs to that
    // play, so muting the source afterwards would not satisfy the next check.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].volume, 0.0f) << "saved off: silent from the first moment";

    // The settings button turns sound on; then the scene reloads three times.
    DataManager::instance->SetSound(true);
    // AllSound takes a mute flag, hence the negation: sound on passes false, which brings back the
    // volumes 0.6 and 0.25 checked below.
    sound->AllSound(!DataManager::instance->sound);
    for (int restart = 0; restart < 3; ++restart) {
        GameManager::instance->RestartScene();
        // One step is enough here, because the reload ends this frame and the test needs no built
        // level.
        world->Step();
    }
    EXPECT_EQ(SoundManager::instance.Get(), sound);
    std::vector<AudioSource*> sources;
    sound->entity().GetComponents(sources);
    EXPECT_EQ(sources.size(), 2u) << "the newcomers made no sources of their own";
    EXPECT_FLOAT_EQ(tick->volume(), 0.6f);
    EXPECT_FLOAT_EQ(tock->volume(), 0.25f);
    EXPECT_TRUE(tick->isPlaying()) << "the music went on through the reloads";
}

// Counts its own calls; lives in the game scene.
class Pending : public Component {
public:
    // Static, so the count can be read after the reload has destroyed the component. It also
    // outlives a test and has to be reset before use.
    static inline int fired = 0;
    void Fire() { ++fired; }
};

TEST_F(LevelLoading, TimersPendingAtAReloadNeverFireAndDelaysBoundToTheOldSceneAreDropped) {
    Open(PlatformKind::AndroidPlayer);
    Play();
    Pending& pending = world->CreateEntity("Pending").AddComponent<Pending>();
    Pending::fired = 0;
    // The three callbacks point at a component that goes with the old scene, so a late call would
    // reach a dead object. The simulated second below outlasts both waits of 0.1 seconds, so a
    // count of 0 means the callbacks were dropped, not merely still waiting.
    TimerManager::instance->SetTimer(0.1f, Callback::Of<&Pending::Fire>(&pending));
    TimerManager::instance->SetFrame(3, Callback::Of<&Pending::Fire>(&pending));
    DelayManager::instance->DelayWithDuration(0.1f, Callback::Of<&Pending::Fire>(&pending));
    GameManager::instance->RestartScene();
    world->StepSeconds(1.0f);
    EXPECT_EQ(Pending::fired, 0);
    ASSERT_TRUE(TimerManager::instance);
    EXPECT_TRUE(TimerManager::instance->timers.empty()) << "the new scene's service starts empty";
    // DelayManager survives the reload, so its callback does not vanish with its owner as the
    // timers do and has to be cleared.
    EXPECT_FALSE(DelayManager::instance->onCompleteWithDuration);
}

} // namespace
