/*
 * Loads JSON templates from a temporary content root and checks the colliders, bodies, layers and
 * masks built from them. A test writes its templates, opens a World on that root, loads through
 * the world's content and instantiates the result. Layer names are looked up in a copy of the
 * game's physics.json, so the layer numbers expected here depend on that file. Faulty templates
 * must leave messages in the errors list.
 */
#include "../WorldFixture.h"
#include "platform/content/Content.h"
#include "platform/content/Template.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A content root with the game's physics.json and one template, as a level would use them.
class PhysicsSceneDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        root = fs::temp_directory_path() / ("dronerun-physics-scene-" + std::to_string(::getpid()));
        // Creates the root along with the folder; Write opens files but makes no directories.
        fs::create_directories(root / "templates");
        fs::copy_file(fs::path(DRONERUN_CONTENT_DIR) / "physics.json", root / "physics.json");
    }
    // Tests in one process share the same path, and copy_file fails when its target already
    // exists, so the root must be gone before the next SetUp.
    void TearDown() override { fs::remove_all(root); }

    // The stream is a temporary that ends with the statement, so the text is flushed and the file
    // closed before a world reads it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    fs::path root;
};

TEST_F(PhysicsSceneDataTest, CollidersAndBodiesComeFromSceneDataWithLayerNames) {
    Write("templates/bullet.json", R"({
        "name": "bullet", "layer": "Bullet", "position": [0, 0, 10],
        "components": [
            { "type": "SphereCollider", "isTrigger": true, "radius": 0.25, "center": [0, 0, 0.5] },
            { "type": "Rigidbody", "isKinematic": false, "useGravity": false, "drag": 0.5, "velocity": [0, 0, 10] }
        ],
        "children": [
            { "name": "hull", "layer": "PlayerDetector",
              "components": [ { "type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0] } ] }
        ]
    })");
    WorldOptions options = TestWorldOptions();
    options.contentRoot = root;
    World world(options);
    std::vector<std::string> errors;
    auto tree = world.content().LoadTemplate("templates/bullet", errors);
    ASSERT_TRUE(tree) << (errors.empty() ? "" : errors.front());
    Entity* bullet = world.Instantiate(*tree);
    ASSERT_NE(bullet, nullptr);

    // The number physics.json gives to "Bullet"; the hull's 9 below is "PlayerDetector".
    EXPECT_EQ(bullet->layer(), 13);
    auto* sphere = bullet->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->radius(), 0.25f);
    EXPECT_EQ(sphere->center(), (Vector3{0, 0, 0.5f}));
    auto* body = bullet->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->drag, 0.5f);
    EXPECT_EQ(body->velocity, (Vector3{0, 0, 10}));
    Entity& hull = bullet->transform().GetChild(0)->entity();
    EXPECT_EQ(hull.layer(), 9);
    auto* box = hull.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), (Vector3{1, 2, 3}));

    RaycastHit hit;
    // The mask keeps the ray off the hull, which is on another layer. The sphere's near side is at
    // 10 + 0.5 - 0.25 = 10.25: entity position plus centre offset minus radius.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, LayerMask::GetMask({"Bullet"})));
    EXPECT_EQ(hit.collider.Get(), sphere);
    EXPECT_NEAR(hit.distance, 10.25f, 1e-5);

    // The source is now the living entity instead of the template tree, so values read from JSON
    // must survive a second copy.
    Entity* copy = world.Instantiate(*bullet);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<SphereCollider>()->radius(), 0.25f)
        << "a live copy keeps the described fields";
    EXPECT_EQ(copy->GetComponent<Rigidbody>()->velocity, (Vector3{0, 0, 10}));
}

TEST_F(PhysicsSceneDataTest, UnknownLayerAndFieldAreContentFaults) {
    Write("templates/wall.json", R"({
        "name": "wall", "layer": "PlayerDetectr",
        "components": [ { "type": "BoxCollider", "sise": [1, 1, 1] } ]
    })");
    WorldOptions options = TestWorldOptions();
    options.contentRoot = root;
    World world(options);
    std::vector<std::string> errors;
    auto tree = world.content().LoadTemplate("templates/wall", errors);
    // Either typo makes this template unusable, yet both must be reported, so loading may not stop
    // at the first fault it finds.
    EXPECT_FALSE(tree);
    // Looks for the text in any message, which leaves the order and the rest of the wording free.
    auto has = [&](const std::string& text) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("templates/wall.json: /layer")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(has("PlayerDetectr"));
    EXPECT_TRUE(has("sise"));
}

// A component with a mask field, as the pointer input's selectable layers are.
class MaskHolder : public Component {
public:
    LayerMask mask;
    // Ties the JSON key "mask" to the member, so the loader can fill it.
    static void Describe(TypeBuilder<MaskHolder>& t) { t.Field("mask", &MaskHolder::mask); }
};
// Registers the component under the type name that the templates below use, which differs from the
// class name. As a global it is in place before the tests run.
ComponentRegistration<MaskHolder> maskHolderRegistration("TestMaskHolder");

TEST_F(PhysicsSceneDataTest, LayerMasksAreWrittenAsLayerNamesOrNumbers) {
    Write(
        "templates/names.json",
        R"({ "name": "a", "components": [ { "type": "TestMaskHolder", "mask": ["PlayerDetector", "Bonus"] } ] })");
    Write("templates/number.json",
          R"({ "name": "b", "components": [ { "type": "TestMaskHolder", "mask": 6 } ] })");
    Write("templates/unknown.json",
          R"({ "name": "c", "components": [ { "type": "TestMaskHolder", "mask": ["Lava"] } ] })");
    WorldOptions options = TestWorldOptions();
    options.contentRoot = root;
    World world(options);
    std::vector<std::string> errors;

    Entity* named = world.Instantiate(*world.content().LoadTemplate("templates/names", errors));
    ASSERT_NE(named, nullptr);
    // GetMask resolves the names through the current world, so both sides of the comparison use
    // the same physics.json.
    EXPECT_EQ(named->GetComponent<MaskHolder>()->mask.value, LayerMask::GetMask({"PlayerDetector", "Bonus"}));
    Entity* numbered = world.Instantiate(*world.content().LoadTemplate("templates/number", errors));
    ASSERT_NE(numbered, nullptr);
    // A plain number is taken as the mask's bits and not as a layer index: 6 is binary 110, which
    // selects layers 1 and 2.
    EXPECT_EQ(numbered->GetComponent<MaskHolder>()->mask.value, 6);
    // The list is shared by all loads here. It has to be empty at this point, or the front entry
    // checked at the end could belong to an earlier template.
    ASSERT_TRUE(errors.empty());

    auto unknown = world.content().LoadTemplate("templates/unknown", errors);
    // The unknown name may be reported while loading or only when the component is built, and the
    // test accepts both. If loading succeeds, building has to bring the fault out.
    if (unknown) {
        world.content().BuildTemplate(world, *unknown, nullptr, errors);
    }
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("unknown layer \"Lava\""), std::string::npos) << errors.front();
}

} // namespace
