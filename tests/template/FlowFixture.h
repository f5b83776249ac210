#pragma once
// Headless worlds for the game-flow tests: a save file of their own in a fresh folder (so a test
// can close a world and open another on the same file, as a restart of the app would), and
// managers built the way a scene load builds them: fields set first, creation afterwards.

#include "platform/Entity.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class SaveFolder {
public:
    SaveFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            std::filesystem::temp_directory_path() / ("dronerun-flow-" + std::to_string(getpid()) + "-" +
                                                      info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~SaveFolder() { std::filesystem::remove_all(folder_); }

    std::string savePath() const { return (folder_ / "save.db").string(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

inline WorldOptions FlowWorldOptions(const std::string& savePath, PlatformKind platform) {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.savePath = savePath;
    options.platform = platform;
    options.seed = 1234u;
    return options;
}

// Adds a component to a new entity without running its creation, so the test can set the
// values a scene file would; Create() then runs creation as a load does.
template <class T> T& AddUncreated(World& world, const std::string& name, Entity* parent = nullptr) {
    World::BuildScope building(world);
    Entity& entity = world.CreateEntity(name, parent);
    return entity.AddComponent<T>();
}
