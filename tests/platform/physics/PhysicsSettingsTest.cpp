/*
 * Checks how physics settings are read from JSON and how layer names, indices and masks follow
 * from them. Parse and Load fill a PhysicsSettings and a list of errors, and most tests use these
 * alone. The LayerMask tests create a World first, because the static lookups answer from the
 * current world's settings. The game's own physics.json is tested too, so changing its layers can
 * break expectations here.
 */
#include "platform/physics/PhysicsSettings.h"

#include "../WorldFixture.h"
#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(PhysicsSettingsTest, LayersAndASymmetricMatrix) {
    // The lists disagree on purpose: Bullet names Player, but Player names only Wall. Wall and
    // Default have no list at all.
    const char* text = R"({
        "layers": { "Default": 0, "Player": 8, "Wall": 9, "Bullet": 13, "Ghost": 20 },
        "meets": { "Player": ["Wall"], "Bullet": ["Wall", "Player"], "Ghost": [] },
        "gravity": [0, -20, 0]
    })";
    PhysicsSettings s;
    std::vector<std::string> errors;
    ASSERT_TRUE(PhysicsSettings::Parse(text, "physics.json", s, errors)) << errors.front();
    EXPECT_EQ(s.LayerIndex("Bullet"), 13);
    EXPECT_EQ(s.LayerName(8), "Player");
    EXPECT_EQ(s.LayerIndex("Water"), std::nullopt) << "the file's names replace the defaults";
    // Two layers meet when neither side rules the other out. Player lists Wall, and Wall, having
    // no list, allows it.
    EXPECT_TRUE(s.LayersMeet(8, 9));
    EXPECT_TRUE(s.LayersMeet(9, 8));
    EXPECT_FALSE(s.LayersMeet(13, 8)) << "Player does not list Bullet, so they do not meet";
    EXPECT_TRUE(s.LayersMeet(13, 9));
    EXPECT_TRUE(s.LayersMeet(9, 0)) << "a layer without a list meets everything that allows it";
    // Default would allow Player, but Player's list does not hold Default, and one refusal is
    // enough.
    EXPECT_FALSE(s.LayersMeet(8, 0));
    // A layer with a list does not meet even itself unless it is named there.
    EXPECT_FALSE(s.LayersMeet(8, 8));
    // An empty list shuts out every layer, unlike a missing list, which shuts out none.
    EXPECT_EQ(s.MeetMask(20), 0u);
    // Layer indices end at 31; one beyond that gives an empty mask.
    EXPECT_EQ(s.MeetMask(40), 0u);
    EXPECT_EQ(s.gravity(), (Vector3{0, -20, 0}));
}

struct BrokenCase {
    const char* text;
    // Part of the expected message; it is compared with the first error only, so a row's fault
    // must be the first one reported.
    const char* fault;
};

TEST(PhysicsSettingsTest, FaultsNameTheFileAndThePlace) {
    const BrokenCase cases[] = {
        {"{ \"layers\": ", "physics.json: not valid JSON"},
        {"[1, 2]", "physics.json: /: expected an object"},
        {R"({ "layer": {} })", "physics.json: /layer: unknown key"},
        {R"({ "layers": { "Player": 32 } })", "/layers/Player: expected a layer index from 0 to 31"},
        {R"({ "layers": { "Player": "8" } })", "/layers/Player: expected a layer index"},
        {R"({ "layers": { "Player": 8, "Wall": 8 } })", "layer 8 is already named"},
        {R"({ "layers": { "Floor": 0 } })", "/layers/Floor: layer 0 is \"Default\""},
        {R"({ "layers": { "Player": 8 }, "meets": { "Player": ["Wal"] } })",
         "/meets/Player/0: no layer named \"Wal\""},
        {R"({ "meets": { "Nobody": [] } })", "/meets/Nobody: no layer named \"Nobody\""},
        {R"({ "meets": { "Default": "UI" } })", "/meets/Default: expected an array"},
        {R"({ "gravity": [0, -9.81] })", "/gravity: expected [x, y, z]"},
    };
    for (const BrokenCase& c : cases) {
        PhysicsSettings s;
        // A marker set before parsing: if Parse wrote into the settings before it found the fault,
        // this name could be lost.
        s.SetLayerName(7, "Untouched");
        std::vector<std::string> errors;
        EXPECT_FALSE(PhysicsSettings::Parse(c.text, "physics.json", s, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.fault), std::string::npos) << errors.front();
        EXPECT_EQ(s.LayerName(7), "Untouched") << "a broken file changes nothing";
    }
}

TEST(PhysicsSettingsTest, MissingFileGivesTheDefaults) {
    PhysicsSettings s;
    std::vector<std::string> errors;
    // A file that does not exist is no fault: Load succeeds and the built-in layers remain.
    EXPECT_TRUE(
        PhysicsSettings::Load(std::filesystem::path(DRONERUN_CONTENT_DIR) / "no-such-file.json", s, errors));
    EXPECT_EQ(s.LayerIndex("Default"), 0);
    EXPECT_EQ(s.LayerIndex("IgnoreRaycast"), 2);
    EXPECT_EQ(s.LayerIndex("UI"), 5);
    EXPECT_TRUE(s.LayersMeet(3, 17));
}

TEST(PhysicsSettingsTest, TheGamesLayersMeetAsTheCourseNeeds) {
    PhysicsSettings s;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        PhysicsSettings::Load(std::filesystem::path(DRONERUN_CONTENT_DIR) / "physics.json", s, errors))
        << errors.front();
    // Both names must exist in physics.json, since the optional index is dereferenced directly.
    auto meet = [&](const char* a, const char* b) {
        return s.LayersMeet(*s.LayerIndex(a), *s.LayerIndex(b));
    };
    for (const char* course : {"Obstacle", "Door", "PlayerDetector", "Bonus", "Trigger"}) {
        EXPECT_TRUE(meet("Player", course)) << course;
    }
    for (const char* target : {"PlayerDetector", "Obstacle"}) {
        EXPECT_TRUE(meet("Bullet", target)) << target;
    }
    // Bullet itself is among these, so bullets do not meet each other.
    for (const char* other : {"Door", "Player", "Bonus", "Trigger", "Bullet", "Default"}) {
        EXPECT_FALSE(meet("Bullet", other)) << other;
    }
    EXPECT_FALSE(meet("Door", "Obstacle")) << "only the craft reaches door triggers";
    // No bit set at all: debris meets no layer, its own included.
    EXPECT_EQ(s.MeetMask(*s.LayerIndex("Debris")), 0u);
}

TEST(LayerMaskTest, NamesAndMasksFromTheCurrentWorld) {
    World world(TestWorldOptions());
    EXPECT_EQ(LayerMask::NameToLayer("Bullet"), 13);
    EXPECT_EQ(LayerMask::LayerToName(9), "PlayerDetector");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    // Each layer is one bit, so 8 and 10 give 256 + 1024 = 1280.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Bonus"}), (1 << 8) | (1 << 10));
    // Default is layer 0, so its mask is 1 and not 0.
    EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Default"}), 1);
    // Default raycasts leave out layer 2 but still cover 31, the highest index.
    EXPECT_FALSE(LayerMask(LayerMask::DefaultRaycastLayers()).Contains(2));
    EXPECT_TRUE(LayerMask(LayerMask::DefaultRaycastLayers()).Contains(31));

    LogCapture log;
    // The misspelt name is logged and skipped, while the valid one still counts.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Plyer"}), 1 << 8);
    EXPECT_TRUE(log.Contains("no physics layer named \"Plyer\""));
    // A single unknown name gives -1 here, but nullopt from the content loader below.
    EXPECT_EQ(LayerMask::NameToLayer("Plyer"), -1);
    EXPECT_EQ(world.content().ResolveLayer("Door"), 12) << "the content loader resolves layer names";
    EXPECT_EQ(world.content().ResolveLayer("Plyer"), std::nullopt);
}

TEST(LayerMaskTest, ABrokenFileIsReportedAndTheDefaultsUsed) {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "dronerun-physics-broken";
    std::filesystem::create_directories(root);
    // 99 is past the last index, 31, so the whole file is refused.
    std::ofstream(root / "physics.json") << R"({ "layers": { "Player": 99 } })";
    WorldOptions options = TestWorldOptions();
    options.contentRoot = root;
    // Must exist before the World, which reads the settings and logs the fault while it is being
    // constructed.
    LogCapture log;
    World world(options);
    EXPECT_TRUE(log.Contains("physics.json: /layers/Player: expected a layer index"));
    // The broken file does not stop the world from starting. "Water" is not in that file, so
    // finding it at 4 shows that the defaults are in use.
    EXPECT_EQ(world.System<PhysicsWorld>().settings().LayerIndex("Water"), 4);
    std::filesystem::remove_all(root);
}

} // namespace
