/*
 * Checks how level, money and settings move between the save file, DataManager and GameManager.
 * DataManager loads the stored values when it is created and writes changes back at once;
 * GameManager copies from it at its own creation, so the data manager has to come first. Tests
 * usually seed the file, open a world and create the managers, then read the file through a
 * separate store to see what reached it. A second world on the same file stands for a restart of
 * the game.
 */
#include "FlowFixture.h"
#include "platform/Analytics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "template/DataManager.h"
#include "template/GameManager.h"
#include "template/LaunchSettings.h"

#include <gtest/gtest.h>
#include <limits>

using TamberTemplate::DataManager;
using TamberTemplate::GameManager;

namespace {

struct SavedProgressTest : ::testing::Test {
    SaveFolder save;

    std::unique_ptr<World> Open(PlatformKind platform = PlatformKind::AndroidPlayer) {
        return std::make_unique<World>(FlowWorldOptions(save.savePath(), platform));
    }
    // What a fresh start of the game would read from the file right now.
    int Stored(const std::string& key, int fallback) {
        // A new store per call reads the file, not the open world's memory. Tests pass -99 as the
        // fallback because none of them stores it, so a missing key cannot pass for a saved 0 or
        // -1.
        KeyValueStore reader(save.savePath());
        return reader.GetInt(key, fallback);
    }
    // Takes effect when the next DataManager is created; a running game keeps the values it has
    // already read.
    void Seed(std::initializer_list<std::pair<const char*, int>> values) {
        KeyValueStore writer(save.savePath());
        for (const auto& [key, value] : values) {
            writer.SetInt(key, value);
        }
        writer.Save();
    }
};

// Creation runs inside AddComponent here, so the values are loaded on return with no frame
// stepped. If an instance already exists, the component returned is a dropped copy.
DataManager& CreateData(World& world) {
    return world.CreateEntity("Data").AddComponent<DataManager>();
}

TEST_F(SavedProgressTest, AFreshStoreStartsAtLevelOneWithNoMoneyAndBothSettingsOn) {
    auto world = Open();
    DataManager& data = CreateData(*world);
    EXPECT_EQ(data.level, 1);
    EXPECT_EQ(data.money, 0);
    EXPECT_TRUE(data.sound);
    EXPECT_TRUE(data.vibration);
}

TEST_F(SavedProgressTest, ASettingIsOnOnlyWhenItsStoredValueIsExactlyOne) {
    struct Case {
        int stored;
        bool on;
    };
    // 2 and -1 tell an exact comparison with 1 from a plain nonzero test.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Seed({{"sound", c.stored}, {"vibration", c.stored}});
        auto world = Open();
        DataManager& data = CreateData(*world);
        EXPECT_EQ(data.sound, c.on) << "stored " << c.stored;
        EXPECT_EQ(data.vibration, c.on) << "stored " << c.stored;
    }
}

TEST_F(SavedProgressTest, EveryChangeIsOnDiskAtOnceAndSurvivesARestart) {
    {
        auto world = Open();
        DataManager& data = CreateData(*world);
        data.SetLevel(4);
        EXPECT_EQ(Stored("level", -99), 4) << "saved when set, not at exit";
        data.SetMoney(15);
        EXPECT_EQ(Stored("money", -99), 15);
        data.SetSound(false);
        EXPECT_EQ(Stored("sound", -99), 0);
        data.SetVibration(false);
        EXPECT_EQ(Stored("vibration", -99), 0);
        // Sound goes back on so that both written values are seen. Vibration stays off, which the
        // default for a missing key, on, could not produce after the restart.
        data.SetSound(true);
        EXPECT_EQ(Stored("sound", -99), 1);
    }
    auto world = Open();
    DataManager& data = CreateData(*world);
    EXPECT_EQ(data.level, 4);
    EXPECT_EQ(data.money, 15);
    EXPECT_TRUE(data.sound);
    EXPECT_FALSE(data.vibration);
}

TEST_F(SavedProgressTest, ALaterCopyRemovesOnlyItsOwnComponentAndTheFirstKeepsItsValues) {
    auto world = Open();
    DataManager& first = CreateData(*world);
    first.SetMoney(30);
    world->store().SetInt("money", 999); // a second read would pick this up

    Entity& other = world->CreateEntity("Other Data");
    DataManager& copy = other.AddComponent<DataManager>();
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_TRUE(other.IsAlive()) << "the entity that carried the copy stays";
    EXPECT_EQ(DataManager::instance.Get(), &first);
    EXPECT_EQ(first.money, 30);
    // Removal has two stages: the copy is dead as soon as it is added, and it leaves its entity by
    // the end of the next step.
    world->Step();
    EXPECT_EQ(other.GetComponent<DataManager>(), nullptr);
}

struct GameCase {
    const char* name;
    PlatformKind platform;
    int sceneLevel;              // the scene's value of GameManager.level; -1 is the construction value
    std::optional<int> askedFor; // --level on the command line
    int expectedLevel;
};

TEST_F(SavedProgressTest, TheLevelNumberFollowsThePlatformRule) {
    // A command-line level wins on both kinds of platform. Without one, the phones take the saved
    // 7 even over a scene value of 2, and the editor and desktop keep what the scene gave.
    const GameCase cases[] = {
        {"android uses the saved level", PlatformKind::AndroidPlayer, -1, std::nullopt, 7},
        {"iphone uses the saved level", PlatformKind::IPhonePlayer, 2, std::nullopt, 7},
        {"editor keeps the construction value", PlatformKind::Editor, -1, std::nullopt, -1},
        {"editor keeps the scene value", PlatformKind::Editor, 5, std::nullopt, 5},
        {"desktop keeps the scene value", PlatformKind::Desktop, 5, std::nullopt, 5},
        {"--level sets the editor's level", PlatformKind::Editor, 5, 9, 9},
        {"--level stands in for the saved level", PlatformKind::AndroidPlayer, -1, 3, 3},
    };
    for (const GameCase& c : cases) {
        Seed({{"level", 7}, {"money", 12}});
        WorldOptions options = FlowWorldOptions(save.savePath(), c.platform);
        World world(options);
        TamberTemplate::LaunchSettings::Of(world).level = c.askedFor;
        CreateData(world);
        // Creation is held back so the scene value can be set first. The launch setting and the
        // data manager must be in place by then too, because creation settles the level and copies
        // the money.
        GameManager& game = AddUncreated<GameManager>(world, "Game");
        game.level = c.sceneLevel;
        world.RunCreation(game.entity());
        EXPECT_EQ(game.level, c.expectedLevel) << c.name;
        EXPECT_EQ(game.money, 12) << c.name << ": money is copied everywhere";
    }
}

TEST_F(SavedProgressTest, AddMoneyAndLevelUpUpdateGameDataAndStoreTogether) {
    Seed({{"level", 4}, {"money", 10}});
    {
        auto world = Open(PlatformKind::AndroidPlayer);
        DataManager& data = CreateData(*world);
        GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
        game.AddMoney(5);
        EXPECT_EQ(game.money, 15);
        EXPECT_EQ(data.money, 15);
        EXPECT_EQ(Stored("money", -99), 15);
        game.LevelUp();
        EXPECT_EQ(game.level, 5);
        EXPECT_EQ(data.level, 5);
        EXPECT_EQ(Stored("level", -99), 5);
    }
    auto world = Open(PlatformKind::AndroidPlayer);
    CreateData(*world);
    GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
    EXPECT_EQ(game.level, 5);
    EXPECT_EQ(game.money, 15);
}

TEST_F(SavedProgressTest, AWinSavesTheRewardWithTheNextLevelAndItsSuccessWritesNothingMore) {
    Seed({{"level", 4}, {"money", 10}});
    auto world = Open(PlatformKind::AndroidPlayer);
    CreateData(*world);
    GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
    // The file gets level 4 + 1 = 5 and money 10 + 20 = 30 at once, while the game goes on with 4
    // and holds the advance as pending.
    game.WinLevel(20);
    EXPECT_EQ(Stored("level", -99), 5) << "the advance is saved with the reward";
    EXPECT_EQ(Stored("money", -99), 30);
    EXPECT_EQ(game.level, 4) << "the level being played keeps its number until its success";
    EXPECT_EQ(game.shownMoney, 10) << "the counter waits for the coins";

    game.WinLevel(20); // a second decision before the advance is taken
    // The next level is counted from the 4 still being played, so it is 5 again, but the reward is
    // added a second time: 30 + 20 = 50.
    EXPECT_EQ(Stored("level", -99), 5) << "never skips a level";
    EXPECT_EQ(Stored("money", -99), 50);

    Seed({{"level", 77}}); // anything LevelUp wrote would overwrite this
    // Taking the pending advance clears it, so TakePendingLevel then has nothing to give, and the
    // LevelUp after that counts 5 + 1 = 6 and overwrites the planted 77.
    game.LevelUp();
    EXPECT_EQ(game.level, 5);
    EXPECT_EQ(Stored("level", -99), 77) << "the success writes nothing";
    EXPECT_FALSE(game.TakePendingLevel());
    game.LevelUp();
    EXPECT_EQ(game.level, 6) << "with no win pending, a level up saves at once as before";
    EXPECT_EQ(Stored("level", -99), 6);
}

TEST_F(SavedProgressTest, LevelAndMoneySaturateInsteadOfWrapping) {
    const int top = std::numeric_limits<int>::max();
    // Both values sit at or near the largest int, where plain signed addition would be undefined
    // behaviour. The next level stays at top, and top - 5 + 70 is held at top.
    Seed({{"level", top}, {"money", top - 5}});
    auto world = Open(PlatformKind::AndroidPlayer);
    CreateData(*world);
    GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
    game.WinLevel(70);
    EXPECT_EQ(Stored("level", -99), top);
    EXPECT_EQ(Stored("money", -99), top);
    game.AddMoney(top);
    EXPECT_EQ(game.money, top);
    game.ShowMoney(top);
    EXPECT_EQ(game.shownMoney, top);
    game.LevelUp();
    EXPECT_EQ(game.level, top);
    // The lower end is held in the same way: adding -1 to the smallest int leaves it unchanged.
    EXPECT_EQ(GameManager::SaturatingAdd(std::numeric_limits<int>::min(), -1),
              std::numeric_limits<int>::min());
}

TEST_F(SavedProgressTest, SavedValuesOutOfRangeAreRepairedSavedAndToldInOneLine) {
    struct Case {
        int level;
        int money;
        int expectedLevel;
        int expectedMoney;
        size_t lines;
    };
    const int bottom = std::numeric_limits<int>::min();
    // A level below 1 becomes 1 and money below 0 becomes 0, independently: 0 and 5 give 1 and 5.
    // With both out of range there is still a single warning, and good values give none.
    for (Case c :
         {Case{0, 5, 1, 5, 1}, Case{-1, -1, 1, 0, 1}, Case{bottom, bottom, 1, 0, 1}, Case{3, 7, 3, 7, 0}}) {
        Seed({{"level", c.level}, {"money", c.money}});
        LogCapture log;
        auto world = Open();
        DataManager& data = CreateData(*world);
        EXPECT_EQ(data.level, c.expectedLevel) << c.level;
        EXPECT_EQ(data.money, c.expectedMoney) << c.money;
        EXPECT_EQ(log.warnings().size(), c.lines) << c.level << ", " << c.money;
        if (c.lines > 0) {
            EXPECT_NE(log.warnings().front().find("repaired"), std::string::npos) << log.warnings().front();
        }
        EXPECT_EQ(Stored("level", -99), c.expectedLevel) << "the repair is saved, so it is told once";
        EXPECT_EQ(Stored("money", -99), c.expectedMoney);
    }
}

TEST_F(SavedProgressTest, InTheEditorMoneyIsSavedButTheSavedLevelIsLeftAlone) {
    Seed({{"level", 6}});
    auto world = Open(PlatformKind::Editor);
    CreateData(*world);
    GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
    EXPECT_EQ(game.level, -1);
    game.AddMoney(3);
    // Saving money must not carry the game's own level along: writing -1 over the stored 6 would
    // lose the player's progress.
    EXPECT_EQ(Stored("money", -99), 3);
    EXPECT_EQ(Stored("level", -99), 6);
}

TEST_F(SavedProgressTest, AnalyticsStartOnceAndCopiesNeverReachTheirFirstFrame) {
    auto world = Open();
    CreateData(*world);
    GameManager& game = world->CreateEntity("Game").AddComponent<GameManager>();
    world->Step();
    // Analytics start with a game manager's first frame. The copies below are dropped on creation,
    // before the step that would give them one, so the count stays at 1.
    EXPECT_EQ(world->analytics().initializeCount(), 1);
    for (int i = 0; i < 3; ++i) {
        CreateData(*world);
        world->CreateEntity("Game copy").AddComponent<GameManager>();
        world->Step();
    }
    EXPECT_EQ(world->analytics().initializeCount(), 1);
    EXPECT_EQ(GameManager::instance.Get(), &game);
}

TEST_F(SavedProgressTest, AGameManagerWithoutADataManagerSaysSoAndKeepsItsSceneValues) {
    LogCapture log;
    auto world = Open();
    GameManager& game = AddUncreated<GameManager>(*world, "Game");
    // On this platform the level would normally come from the save. With no data manager to copy
    // from, the scene's 3 stays and AddMoney still works on the game's own total.
    game.level = 3;
    world->RunCreation(game.entity());
    EXPECT_TRUE(log.Contains("DataManager before GameManager"));
    EXPECT_EQ(game.level, 3);
    EXPECT_EQ(game.money, 0);
    game.AddMoney(2);
    EXPECT_EQ(game.money, 2);
}

TEST(LoopBounds, OnlyZeroToLevelCountIsAccepted) {
    struct Case {
        int count;
        int loopFrom;
        bool valid;
    };
    // Both ends of the range are included, so the cycle of count - loopFrom + 1 has at least one
    // level: 10 and 10 give 1, while 10 and 11 give 0. A count of -1 leaves no valid start.
    for (Case c : {Case{10, 3, true}, Case{10, 0, true}, Case{10, 10, true}, Case{0, 0, true},
                   Case{10, 11, false}, Case{10, -1, false}, Case{-1, 0, false}}) {
        std::string error;
        EXPECT_EQ(GameManager::CheckLoopBounds(c.count, c.loopFrom, error), c.valid)
            << c.count << ", " << c.loopFrom;
        if (!c.valid) {
            EXPECT_NE(error.find("levelLoopFrom " + std::to_string(c.loopFrom)), std::string::npos) << error;
            EXPECT_NE(error.find("levelCount " + std::to_string(c.count)), std::string::npos) << error;
        }
    }
}

} // namespace
