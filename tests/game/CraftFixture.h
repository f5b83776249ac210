#pragma once
// The craft tests' world: the scene tests/game/craft-content/scenes/craft.json (see its README),
// loaded from a scratch content root that also holds the game's ui/, sprites/, sounds/ and
// physics.json, with 1/60 s frames. Open() loads it and lets a test change scene values before
// the first frame, where the level is built and the craft takes its start; StartRun() presses
// the start button through the UI.

#include "game/PlayerController.h"
#include "game/PlayerSwerve.h"
#include "game/PoolManager.h"
#include "game/Vehicle.h"
#include "game/Weapon.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/content/Template.h"
#include "template/FlowFixture.h"
#include "template/GameManager.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class CraftTest : public ::testing::Test {
protected:
    using Event = PlayerController::RunnerEvent;

    CraftTest() {
        namespace fs = std::filesystem;
        root = save.folder() / "content";
        const fs::path game = DRONERUN_CONTENT_DIR;
        const auto options = fs::copy_options::recursive;
        fs::copy(fs::path(DRONERUN_SOURCE_DIR) / "tests/game/craft-content", root, options);
        for (const char* folder : {"ui", "sprites", "sounds"}) {
            fs::copy(game / folder, root / folder, options);
        }
        fs::copy(game / "physics.json", root / "physics.json");
    }

    // Loads the scene; `before` may change scene values before the first frame runs.
    void Open(const std::function<void()>& before = nullptr) {
        world.reset();
        events.clear();
        WorldOptions options = FlowWorldOptions(":memory:", PlatformKind::AndroidPlayer);
        options.contentRoot = root;
        world = std::make_unique<World>(options);
        ASSERT_TRUE(world->LoadScene("craft")) << ::testing::PrintToString(world->lastLoadErrors());
        player = Find("Player").GetComponent<PlayerController>();
        body = Find("Player/Body").GetComponent<PlayerSwerve>();
        container = Find("Level").GetComponent<LevelContainer>();
        player->onRunnerEvent.AddListener([this](const Event& e) { events.push_back(e); });
        if (before) {
            before();
        }
        world->Step();
    }

    Entity& Find(const std::string& path) const {
        Entity* e = world->Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    Vehicle& Drone(int level) const {
        return *Find("Player/Body/Models/Vehicles/Drone" + std::to_string(level)).GetComponent<Vehicle>();
    }
    Weapon& Gun(int level) const {
        return *Find("Player/Body/Models/Weapons/Weapon" + std::to_string(level)).GetComponent<Weapon>();
    }
    // A copy of one of the scene's templates (templates/wall, sturdy-wall, bonus-wall).
    Entity& Place(const std::string& path, Vector3 position) {
        std::shared_ptr<const Template> source = world->content().LoadTemplate(path);
        EXPECT_NE(source, nullptr) << path;
        Entity* copy =
            source ? world->Instantiate(*source, nullptr, position, Quaternion::identity) : nullptr;
        EXPECT_NE(copy, nullptr) << path;
        return *copy;
    }
    TamberTemplate::LevelManager& Level() const { return *TamberTemplate::LevelManager::instance; }
    int Money() const { return TamberTemplate::GameManager::instance->money; }
    int ShownMoney() const { return TamberTemplate::GameManager::instance->shownMoney; }

    // A tap on the start screen's button, as a player starts a run.
    void StartRun() {
        world->Pointer().Down(540, 400);
        world->Step();
        world->Pointer().Up(540, 400);
        world->Step();
    }
    void Advance(float seconds) { world->StepSeconds(seconds); }
    // Long enough for every coin of an award to land (at most 1.7 s) and the counter to roll.
    void LandCoins() { Advance(2.2f); }

    // The bullets handed out and still flying.
    int FlyingBullets() const {
        int n = 0;
        for (Transform* t : Find("Managers/Bullets_active").transform().children()) {
            n += t->entity().activeSelf() ? 1 : 0;
        }
        return n;
    }

    std::vector<Event> EventsOf(Event::Type type) const {
        std::vector<Event> found;
        for (const Event& e : events) {
            if (e.type == type) {
                found.push_back(e);
            }
        }
        return found;
    }

    SaveFolder save;
    std::filesystem::path root;
    std::unique_ptr<World> world;
    PlayerController* player = nullptr;
    PlayerSwerve* body = nullptr;
    LevelContainer* container = nullptr;
    std::vector<Event> events;
};
