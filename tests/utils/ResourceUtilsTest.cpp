/*
 * Loads levels, objects, materials and sprites from a small content folder made for these tests,
 * then checks that post-process settings reach a camera's volume. The same file names occur in
 * several folders with different contents, so each result reveals which path was read. Failed
 * loads must give null and leave errors in the log.
 */
#include "utils/ResourceUtils.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Sprite.h"
#include "utils/PostProcessUtils.h"

#include <gtest/gtest.h>

using TamberUtils::PostProcess::PostProcessUtils;
using TamberUtils::ResourceManagament::ResourceUtils;

namespace {

struct Resources : ::testing::Test {
    World world{Options()};

    static WorldOptions Options() {
        WorldOptions options;
        // Built from the source directory set at compile time, so the tests find their content
        // whatever the working directory is.
        options.contentRoot = DRONERUN_SOURCE_DIR "/tests/utils/resource-content";
        options.savePath = ":memory:";
        return options;
    }
    // A template is identified by instantiating it and reading the name of the root entity. The
    // two failure texts differ, so a failed check tells a missing template from one that could not
    // be instantiated.
    std::string RootName(const std::shared_ptr<const Template>& source) {
        if (!source) {
            return "(nothing)";
        }
        Entity* copy = world.Instantiate(*source);
        return copy != nullptr ? copy->name() : "(no copy)";
    }
};

TEST_F(Resources, EachLoaderReadsFolderSlashFile) {
    // Three templates share the file name "one": the default folder, the bonus folder below it,
    // and "props", which replaces the default.
    EXPECT_EQ(RootName(ResourceUtils::LoadLevel("one")), "Plain One");
    EXPECT_EQ(RootName(ResourceUtils::LoadLevel("one", true)), "Bonus One");
    EXPECT_EQ(RootName(ResourceUtils::LoadLevel("one", false, "props")), "Special One");
    EXPECT_EQ(RootName(ResourceUtils::LoadObject("props", "crate")), "Crate");
    EXPECT_EQ(ResourceUtils::LevelPath("one", true), "levels/_bonus/one");
    EXPECT_EQ(ResourceUtils::LevelPath("one"), "levels/one");

    auto red = ResourceUtils::LoadMaterial("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->color(), Color::red);
    auto green = ResourceUtils::LoadMaterial("green", "props");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->color(), Color::green);

    auto dot = ResourceUtils::LoadSprite("sprites", "dot");
    ASSERT_NE(dot, nullptr);
    // The two dots differ in width, 3 against 5, so mixing up the folders cannot pass.
    EXPECT_EQ(dot->width(), 3);
    auto otherDot = ResourceUtils::LoadSprite("props", "dot");
    ASSERT_NE(otherDot, nullptr);
    EXPECT_EQ(otherDot->width(), 5);
}

TEST_F(Resources, WhatIsNotThereLoadsAsNothing) {
    LogCapture log;
    EXPECT_EQ(ResourceUtils::LoadLevel("two"), nullptr);
    EXPECT_EQ(ResourceUtils::LoadObject("props", "barrel"), nullptr);
    EXPECT_EQ(ResourceUtils::LoadMaterial("blue"), nullptr);
    EXPECT_EQ(ResourceUtils::LoadSprite("sprites", "missing"), nullptr);
    // The file exists but is of another kind, which must also end in null rather than a wrongly
    // read sprite.
    EXPECT_EQ(ResourceUtils::LoadSprite("materials", "red"), nullptr) << "a material is not a sprite";
    EXPECT_FALSE(log.errors().empty());
}

TEST_F(Resources, PostProcessSettingsReachTheCamerasVolume) {
    Entity& cameraEntity = world.CreateEntity("Camera");
    Camera& camera = cameraEntity.AddComponent<Camera>();
    PostProcessVolume& volume = cameraEntity.AddComponent<PostProcessVolume>();
    // Given a camera, the setters find the volume on the camera's own entity; the calls further
    // down pass the volume directly. New numbers there prove that the second pair of calls took
    // effect.
    PostProcessUtils::SetDepthOfField(camera, 4.5f);
    PostProcessUtils::SetVignette(camera, 0.3f);
    EXPECT_FLOAT_EQ(volume.focusDistance(), 4.5f);
    EXPECT_FLOAT_EQ(volume.vignetteIntensity(), 0.3f);
    PostProcessUtils::SetDepthOfField(volume, 8.0f);
    PostProcessUtils::SetVignette(volume, 0.6f);
    EXPECT_FLOAT_EQ(volume.focusDistance(), 8.0f);
    EXPECT_FLOAT_EQ(volume.vignetteIntensity(), 0.6f);

    LogCapture log;
    Camera& bare = world.CreateEntity("Bare camera").AddComponent<Camera>();
    // A camera without a volume is reported by its entity's name, and the call returns without
    // applying anything.
    PostProcessUtils::SetVignette(bare, 1.0f);
    EXPECT_TRUE(log.Contains("\"Bare camera\" has no PostProcessVolume"));
}

} // namespace
