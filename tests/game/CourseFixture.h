#pragma once
// Headless worlds for the course tests, on the course test content (tests/game/course-content):
// course objects are built from its templates as a level would place them, and the craft is a
// small body with the "Player" collider that a test flies into them one physics step at a time.
// The level manager stands in without building a level: it is never created, only installed as
// the instance that course objects reach the runner through.

#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "template/LevelManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class CourseTest : public ::testing::Test {
protected:
    static constexpr float STEP = 0.02f;

    static WorldOptions Options() {
        WorldOptions options;
        options.contentRoot = DRONERUN_SOURCE_DIR "/tests/game/course-content";
        options.seed = 2024u;
        return options;
    }

    CourseTest() {
        TamberTemplate::LevelManager::gameEnded = false;
        Entity& managerEntity = world.CreateEntity("LevelManager");
        managerEntity.SetActive(false);
        manager = &managerEntity.AddComponent<TamberTemplate::LevelManager>();
        TamberTemplate::LevelManager::instance = manager;
    }
    ~CourseTest() override { TamberTemplate::LevelManager::gameEnded = false; }

    // A copy of a course template placed in the world, as a level holds it.
    Entity& Spawn(const std::string& path, Vector3 position = Vector3::zero) {
        std::shared_ptr<const Template> source = world.content().LoadTemplate(path);
        EXPECT_TRUE(source) << path;
        Entity* copy = world.Instantiate(*source, nullptr, position, Quaternion::identity);
        EXPECT_NE(copy, nullptr) << path;
        return *copy;
    }

    // The craft: a kinematic body whose collider carries the "Player" tag, with a runner on
    // its root that the level manager hands out.
    Entity& MakeCraft(Vector3 position) {
        Entity& craft = world.CreateEntity("Craft");
        craft.transform().SetPosition(position);
        craft.AddComponent<Rigidbody>().isKinematic = true;
        Entity& body = world.CreateEntity("Body", &craft);
        body.SetTag("Player");
        body.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        runner = &craft.AddComponent<PlayerController>();
        manager->player = runner;
        return craft;
    }

    // A frame without physics steps: what was added so far gets its OnStart.
    void Settle() { world.Step(0.0f); }
    // One frame holding exactly one physics step.
    void StepPhysics() { world.Step(STEP); }
    void Advance(float seconds) {
        const int steps = static_cast<int>(std::lround(seconds / STEP));
        for (int i = 0; i < steps; ++i) {
            StepPhysics();
        }
    }

    World world{Options()};
    TamberTemplate::LevelManager* manager = nullptr;
    PlayerController* runner = nullptr;
};
