/*
 * Checks how a level number becomes a level index, and how a level manager takes a level from its
 * start to its success or failure. The index table is plain arithmetic and needs no world. The
 * scene tests call Build first, which seeds level 4, wires managers, runner and a placed level in
 * memory, runs creation and steps one frame. They then call Success, Fail or StartGame and read
 * the outcome from the game manager, the store and event listeners. LevelManager::gameEnded is
 * static, so its value carries over between tests.
 */
#include "FlowFixture.h"
#include "game/PlayerController.h"
#include "game/Vehicle.h"
#include "game/Weapon.h"
#include "platform/Log.h"
#include "template/DataManager.h"
#include "template/GameManager.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"

#include <gtest/gtest.h>

using TamberTemplate::DataManager;
using TamberTemplate::GameManager;
using TamberTemplate::LevelManager;

namespace {

TEST(LevelIndex, LevelNumbersPlayEveryLevelOnceThenCycleFromTheLoopStart) {
    struct Table {
        int count;
        int loopFrom;
        std::vector<std::pair<int, int>> levelToIndex;
    };
    // The count is the highest index, not the number of levels, so 10 and 3 mean indices 0 to 10
    // once, then 3 to 10 over and over. That cycle is 10 - 3 + 1 = 8 long: level 11 gives 10,
    // level 12 gives 3 and level 20 gives 3 again. Level 1000 gives 3 + 988 % 8 = 7.
    const Table tables[] = {
        {10, 3, {{1, 0},   {2, 1},
                 {3, 2},   {4, 3},
                 {5, 4},   {6, 5},
                 {7, 6},   {8, 7},
                 {9, 8},   {10, 9},
                 {11, 10}, {12, 3},
                 {13, 4},  {14, 5},
                 {15, 6},  {16, 7},
                 {17, 8},  {18, 9},
                 {19, 10}, {20, 3},
                 {21, 4},  {22, 5},
                 {23, 6},  {24, 7},
                 {25, 8},  {1000, 3 + (1000 - 12) % 8}}},
        // The loop starting at the first level repeats the whole set.
        {10, 0, {{11, 10}, {12, 0}, {13, 1}, {22, 10}, {23, 0}}},
        // A loop of one: the last level forever.
        {10, 10, {{10, 9}, {11, 10}, {12, 10}, {13, 10}, {500, 10}}},
        {0, 0, {{1, 0}, {2, 0}, {3, 0}}},
        // Numbers below 1 give indices with no level object; ConstructLevel falls back on 0.
        {10, 3, {{0, -1}, {-1, -2}}},
    };
    for (const Table& table : tables) {
        for (auto [level, index] : table.levelToIndex) {
            EXPECT_EQ(LevelManager::LevelIndex(level, table.count, table.loopFrom), index)
                << "level " << level << " with levelCount " << table.count << ", levelLoopFrom "
                << table.loopFrom;
        }
    }
}

// The game-flow part of a game scene: data, game, a runner and the level manager, with a level
// object already placed in the scene so nothing is loaded.
struct LevelScene : ::testing::Test {
    std::unique_ptr<World> world;
    GameManager* game = nullptr;
    LevelManager* manager = nullptr;
    PlayerController* player = nullptr;
    LevelContainer* placedLevel = nullptr;

    void Build(PlatformKind platform, int droneStart = 2, int weaponStart = -1) {
        world = std::make_unique<World>(FlowWorldOptions(":memory:", platform));
        // Set before the managers exist, because DataManager reads the store when it is created.
        // On a phone platform the game then starts at level 4.
        world->store().SetInt("level", 4);
        {
            // Start values and references are filled in first and creation runs after the scope
            // closes, so no component is created with a half-wired scene.
            World::BuildScope building(*world);
            Entity& root = world->CreateEntity("Managers");
            root.AddComponent<DataManager>();
            game = &root.AddComponent<GameManager>();
            Entity& craft = world->CreateEntity("Player");
            player = &craft.AddComponent<PlayerController>();
            // One drone model per drone level and one weapon model, switched off as scenes have them.
            Entity& drones = world->CreateEntity("Vehicles", &craft);
            for (int i = 0; i < 4; ++i) {
                Entity& model = world->CreateEntity("Drone" + std::to_string(i), &drones);
                model.AddComponent<Vehicle>().properties =
                    std::make_shared<DronePropertiesScriptable>(3.0f, "Scout");
                model.SetActive(false);
            }
            Entity& weapons = world->CreateEntity("Weapons", &craft);
            Entity& gun = world->CreateEntity("Weapon0", &weapons);
            gun.AddComponent<Weapon>();
            gun.SetActive(false);
            player->vehiclesParent = &drones.transform();
            player->weaponsParent = &weapons.transform();
            placedLevel = &world->CreateEntity("Level").AddComponent<LevelContainer>();
            placedLevel->droneStart = droneStart;
            placedLevel->weaponStart = weaponStart;
            manager = &world->CreateEntity("Level Manager").AddComponent<LevelManager>();
            manager->player = player;
            manager->level = placedLevel;
        }
        // The order matters: GameManager copies from DataManager, which was added first on the
        // same entity, and the level manager comes last, after the player and level it refers to.
        for (const char* name : {"Managers", "Player", "Level", "Level Manager"}) {
            world->RunCreation(*world->Find(name));
        }
        world->Step();
    }
};

TEST_F(LevelScene, APlacedLevelIsPlayedWhateverTheLevelNumberAndTheRunnerTakesItsStart) {
    LevelManager::gameEnded = true; // as the previous play left it
    Build(PlatformKind::AndroidPlayer, 3, -1);
    EXPECT_EQ(game->level, 4);
    EXPECT_EQ(manager->level.Get(), placedLevel);
    // The four roots are the ones Build made. The vehicle and weapon holders hang under Player, so
    // a loaded level would show up as a fifth root.
    EXPECT_EQ(world->roots().size(), 4u) << "nothing was loaded";
    EXPECT_EQ(player->currentVehicle, 3);
    EXPECT_EQ(player->currentWeapon, -1);
    EXPECT_FALSE(LevelManager::gameEnded);
    EXPECT_EQ(LevelManager::instance.Get(), manager);
}

TEST_F(LevelScene, GameEndedTurnsTrueOnlyAfterTheEndListenersRan) {
    Build(PlatformKind::AndroidPlayer);
    std::vector<std::pair<bool, bool>> heard; // (success, gameEnded while listening)
    manager->endGameEvent.AddListener(
        [&](bool success) { heard.emplace_back(success, LevelManager::gameEnded); });
    manager->Fail();
    EXPECT_TRUE(LevelManager::gameEnded);
    // Cleared by hand because Fail has just set it; otherwise the second recorded pair would be
    // true, true whatever order Success uses.
    LevelManager::gameEnded = false;
    manager->Success();
    EXPECT_TRUE(LevelManager::gameEnded);
    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
}

TEST_F(LevelScene, OnAPhoneEverySuccessAdvancesAndSavesTheLevel) {
    Build(PlatformKind::AndroidPlayer);
    int ends = 0;
    manager->endGameEvent.AddListener([&](bool) { ++ends; });
    manager->Success();
    EXPECT_EQ(game->level, 5);
    EXPECT_EQ(world->store().GetInt("level", -1), 5);
    manager->Success(); // no guard: a second success counts again
    EXPECT_EQ(game->level, 6);
    EXPECT_EQ(DataManager::instance->level, 6);
    EXPECT_EQ(ends, 2);
    manager->Fail();
    EXPECT_EQ(game->level, 6);
}

TEST_F(LevelScene, InTheEditorSuccessLeavesTheLevelNumberAndTheSaveAlone) {
    Build(PlatformKind::Editor);
    bool won = false;
    manager->endGameEvent.AddListener([&](bool success) { won = success; });
    manager->Success();
    EXPECT_TRUE(won);
    // -1 is the value GameManager is constructed with: in the editor the stored 4 is neither taken
    // into the game nor overwritten by a success.
    EXPECT_EQ(game->level, -1);
    EXPECT_EQ(world->store().GetInt("level", -1), 4);
}

TEST_F(LevelScene, StartGameRaisesTheStartEvent) {
    Build(PlatformKind::AndroidPlayer);
    int started = 0;
    manager->startEvent.AddListener([&] { ++started; });
    manager->StartGame();
    EXPECT_EQ(started, 1);
}

TEST(LevelManagerChecks, BadLoopBoundsAreReportedWithBothValuesAndNothingDividesByZero) {
    LogCapture log;
    World world(FlowWorldOptions(":memory:", PlatformKind::Editor));
    world.CreateEntity("Data").AddComponent<DataManager>();
    // Creation is held back so the fields can be set first. The editor platform keeps the level
    // given here, and 30 lies past the last index, so the cycle arithmetic would be reached with a
    // length of 10 - 11 + 1 = 0.
    GameManager& game = AddUncreated<GameManager>(world, "Game");
    game.level = 30;
    game.levelCount = 10;
    game.levelLoopFrom = 11; // a cycle of length zero
    world.RunCreation(game.entity());
    LevelContainer& placed = world.CreateEntity("Level").AddComponent<LevelContainer>();
    // The manager's player stays unset, so the same run has to report the missing runner as well
    // as the bounds.
    LevelManager& manager = AddUncreated<LevelManager>(world, "Level Manager");
    manager.level = &placed;
    world.RunCreation(manager.entity());
    world.Step();
    EXPECT_TRUE(log.Contains("levelLoopFrom 11 and levelCount 10")) << ::testing::PrintToString(log.errors());
    EXPECT_TRUE(log.Contains("no player")) << "the missing runner is named too";
}

} // namespace
