/*
 * Checks rays, sphere casts and sphere overlaps through the static Physics calls against a few
 * boxes whose hit distances can be worked out by hand. The fixture sets up three walls, and the
 * tests then move, resize, re-layer, switch off or destroy colliders, often casting again with no
 * step in between, so answers left over from the last step would show. The last test builds a
 * world of its own and casts while it is being destroyed, collecting the results in a list that
 * outlives it.
 */
#include "PhysicsFixture.h"
#include "platform/Log.h"
#include "platform/physics/Physics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class CastTest : public PhysicsTest {
protected:
    // Three walls ahead along +z at 5, 10 and 15, on the layers the runner's look-ahead uses.
    void SetUp() override {
        // Each wall is 1 deep and reaches from -1 to 1 in x and y, so the front faces stand at z =
        // 4.5, 9.5 and 14.5. Only the middle one is a trigger. The distances expected below follow
        // from these numbers.
        near_ = &AddBox(Make("near", {0, 0, 5}, "Obstacle"), {2, 2, 1}, false);
        middle_ = &AddBox(Make("middle", {0, 0, 10}, "PlayerDetector"), {2, 2, 1}, true);
        far_ = &AddBox(Make("far", {0, 0, 15}, "PlayerDetector"), {2, 2, 1}, false);
    }
    BoxCollider* near_ = nullptr;
    BoxCollider* middle_ = nullptr;
    BoxCollider* far_ = nullptr;
};

TEST_F(CastTest, RaycastFindsTheNearestHitWithItsDetails) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0.5f, 0, 0}, Vector3::forward}, hit));
    EXPECT_EQ(hit.collider.Get(), near_);
    EXPECT_EQ(hit.entity.Get(), &near_->entity());
    EXPECT_EQ(hit.transform(), &near_->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-5);
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-5);
    EXPECT_NEAR(hit.normal.z, -1, 1e-5);
}

TEST_F(CastTest, MaskLengthAndTriggers) {
    int detector = LayerMask::GetMask({"PlayerDetector"});
    RaycastHit hit;
    // The front face of the middle wall is at 9.5, within the length of 15; the cast below with
    // length 9.4 stops just short of it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 15, detector));
    EXPECT_EQ(hit.collider.Get(), middle_) << "the nearer obstacle is on another layer; the trigger is hit";
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 9.4f, detector));
    EXPECT_FALSE(hit) << "a miss leaves the record empty";
    // The record still held the middle wall from the first cast, so this shows that a miss clears
    // it.
    EXPECT_EQ(hit.transform(), nullptr);

    middle_->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, detector));
    EXPECT_EQ(hit.collider.Get(), far_) << "a disabled collider is skipped";
    far_->entity().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, detector))
        << "so is an inactive entity";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::back, hit)) << "nothing behind";
}

TEST_F(CastTest, StartingInsideHitsAtDistanceZero) {
    RaycastHit hit;
    // The origin is the centre of the middle wall, so the hit is reported at the origin itself,
    // not at the face where the ray would leave.
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider.Get(), middle_);
    EXPECT_EQ(hit.distance, 0);
    EXPECT_EQ(hit.point, (Vector3{0, 0, 10}));

    // The wall's top is at y = 1, 0.3 below the sphere's centre, which is less than the radius of
    // 0.5.
    ASSERT_TRUE(Physics::SphereCast({0, 1.3f, 5}, 0.5f, Vector3::right, hit));
    EXPECT_EQ(hit.collider.Get(), near_) << "the sphere overlaps the wall where it starts";
    EXPECT_EQ(hit.distance, 0);
}

TEST_F(CastTest, SphereCastHitsWhatTheCentreLinePasses) {
    RaycastHit hit;
    // At x = 1.3 the line passes 0.3 beside the walls, whose edge is at x = 1.
    EXPECT_FALSE(Physics::Raycast({1.3f, 0, 0}, Vector3::forward, hit));
    ASSERT_TRUE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, hit));
    EXPECT_EQ(hit.collider.Get(), near_);
    // The sphere touches the front edge when its centre is sqrt(0.25 - 0.09) = 0.4 short of the
    // face, so it travels 4.1. The cast of length 4.0 below therefore misses.
    EXPECT_NEAR(hit.distance, 4.5f - std::sqrt(0.25f - 0.09f), 1e-4);
    EXPECT_NEAR(hit.point.x, 1, 1e-4);
    EXPECT_FALSE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, hit, 4.0f)) << "beyond its length";
}

TEST_F(CastTest, SeesWhatMovedSinceTheLastStep) {
    Settle();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    // No step follows any of the changes in this test, so each cast has to take them in by itself.
    near_->transform().SetPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5);
    // Far enough to leave the cells the wall was in: the old line must lose it and the new line
    // must find it.
    near_->transform().SetPosition({40, 0, 40});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider.Get(), middle_);
    ASSERT_TRUE(Physics::Raycast({40, 0, 0}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider.Get(), near_) << "found in its new cells";
    // Now 5 deep around z = 10, so the front face comes forward to 7.5.
    middle_->SetSize({2, 2, 5});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5) << "a resized collider";
}

TEST_F(CastTest, ALayerWithNothingOnItMissesYetLaterChangesAreSeen) {
    Settle();
    const int bonus = LayerMask::GetMask({"Bonus"});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    // None of the walls is on this layer, while the cast just before has filled the record.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, bonus));
    EXPECT_FALSE(hit) << "the record is emptied even when nothing could be hit";

    // Moved and re-layered after that miss, with no step in between.
    far_->transform().SetPosition({0, 0, 3});
    // The far wall now stands nearest, with its face at 2.5, and is the only collider on the
    // layer.
    far_->entity().SetLayer(LayerMask::NameToLayer("Bonus"));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, bonus));
    EXPECT_EQ(hit.collider.Get(), far_);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5);

    far_->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, bonus));
    // Moved while disabled and then enabled with no step; a position kept from before would still
    // give 2.5.
    far_->transform().SetPosition({0, 0, 4});
    far_->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, bonus));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-5) << "moved while switched off";
    ASSERT_TRUE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, hit, 100, bonus));
    EXPECT_EQ(hit.collider.Get(), far_);
}

TEST_F(CastTest, CollidersThatComeAndGoOnALayerAreSeen) {
    // Made on the layer an entity starts on and destroyed with it: no layer changes.
    Settle();
    const int plain = LayerMask::GetMask({"Default"});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, plain));

    // Make is given no layer here, so the box stays on the one its entity starts with. The walls
    // are on other layers and cannot answer for it.
    BoxCollider& first = AddBox(Make("first", {0, 0, 3}), {2, 2, 1}, false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, plain)) << "new since the last cast";
    EXPECT_EQ(hit.collider.Get(), &first);
    BoxCollider& second = AddBox(Make("second", {0, 0, 7}), {2, 2, 1}, false);
    StepPhysics();

    // The step comes between Destroy and the next cast. The reference to the destroyed box must
    // not be used from here on.
    world.Destroy(first.entity());
    StepPhysics();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, plain)) << "the one left";
    EXPECT_EQ(hit.collider.Get(), &second);
    world.Destroy(second.entity());
    StepPhysics();
    // With both boxes gone the layer is empty again, after having been in use, for rays and sphere
    // casts alike.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, plain)) << "none left";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 100, plain));
}

TEST_F(CastTest, AColliderMovedWhileSwitchedOffAcrossAStepIsSeenOnceBackOn) {
    Settle();
    const int detector = LayerMask::GetMask({"PlayerDetector"});
    far_->entity().SetActive(false);
    // If the old place at z = 15 were still used, the cast below would return the middle wall, on
    // the same layer at 9.5.
    far_->transform().SetPosition({0, 0, 3});
    StepPhysics(); // the step passes over it while it is off
    far_->entity().SetActive(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, detector));
    EXPECT_EQ(hit.collider.Get(), far_) << "found where it stands now, with nothing moved since the step";
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5);
}

TEST_F(CastTest, CollidersAreFoundOnTheirLayerBeforeAStepHasSeenItThere) {
    const int bonus = LayerMask::GetMask({"Bonus"});
    const int detector = LayerMask::GetMask({"PlayerDetector"});
    // The step files a collider under its layer only once it is switched on; a layer outside the
    // masks' range files it under none.
    struct Case {
        const char* what;
        // The layer the entity has during the step; -1 means that no step runs between making the
        // box and casting.
        int layerAtStep;
        bool offAtStep;
    };
    const Case cases[] = {
        {"new since the last step", -1, false},
        {"re-layered after the step", LayerMask::NameToLayer("PlayerDetector"), false},
        {"re-layered while off across the step", LayerMask::NameToLayer("Obstacle"), true},
        {"on no layer at the step", 40, false},
    };
    // Each case reaches the same end state, an active box at z = 3 on the Bonus layer, by a
    // different route. No step follows the last layer change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& e = Make(c.what, {0, 0, 3});
        BoxCollider& box = AddBox(e, {2, 2, 1}, false);
        if (c.layerAtStep != -1) {
            e.SetLayer(c.layerAtStep);
            // Switched off for the step only, then on again, so the step runs while the box is
            // inactive.
            e.SetActive(!c.offAtStep);
            StepPhysics();
            e.SetActive(true);
        }
        e.SetLayer(LayerMask::NameToLayer("Bonus"));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, bonus));
        EXPECT_EQ(hit.collider.Get(), &box);
        ASSERT_TRUE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, hit, 100, bonus));
        EXPECT_EQ(hit.collider.Get(), &box);
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.5f, bonus), std::vector<Collider*>{&box});
        // The box is nearer than the middle wall, so if it were still found under its former layer
        // PlayerDetector, it would be hit first.
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, detector));
        EXPECT_EQ(hit.collider.Get(), middle_) << "nor on the layer it had";
        // Every case puts its box in the same place, so this one must be gone before the next is
        // made.
        world.Destroy(e);
        Settle();
    }
}

TEST_F(CastTest, OverlapSphereListsWhatItTouches) {
    // The near wall ends at 5.5 and the middle one starts at 9.5, both 2.0 from the centre and
    // within the radius of 2.1; the far wall is 7 away.
    std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 7.5f}, 2.1f);
    // Both lists are sorted by address, so the test does not depend on the order in which
    // colliders are found.
    std::sort(found.begin(), found.end());
    std::vector<Collider*> expected{near_, middle_};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 7.5f}, 2.1f, LayerMask::GetMask({"Obstacle"})),
              std::vector<Collider*>{near_});
}

// Casts from OnDestroy while the World itself goes: the scene's colliders and bodies leave
// without being taken out of the physics one by one, yet a cast made meanwhile (by the scene or,
// after it, by what outlives scenes) sees only what is still there and reads nothing deleted.
class TeardownProbe : public Component {
public:
    // Points to a list owned by the test, which must outlive the World because OnDestroy writes to
    // it.
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        std::string line = name() + ":";
        // In the whole scene these three rays would meet the wall, the cart's box and the keeper
        // in turn, so the names written down tell which of them are still there.
        for (float z : {0.0f, 7.0f, 12.0f}) {
            RaycastHit hit;
            line +=
                Physics::Raycast(Ray{{0, 0, z}, Vector3::forward}, hit) ? " " + hit.entity->name() : " none";
        }
        // A radius of 30 around z = 10 takes in every box of the scene, so the number is how many
        // are left.
        line += " overlaps " + std::to_string(Physics::OverlapSphere({0, 0, 10}, 30.0f).size());
        seen->push_back(line);
    }
};

TEST(TeardownCastTest, CastsFromOnDestroyAsTheWorldGoesSeeWhatIsLeft) {
    std::vector<std::string> seen;
    {
        // The inner scope destroys the world at its closing brace, before the list is checked.
        World world(TestWorldOptions());
        auto make = [&](const char* name, Vector3 position, Entity* parent = nullptr) -> Entity& {
            Entity& e = world.CreateEntity(name, parent);
            e.transform().SetPosition(position);
            return e;
        };
        auto box = [](Entity& e) { e.AddComponent<BoxCollider>().SetSize({2, 2, 1}); };
        Entity& wall = make("wall", {0, 0, 5});
        wall.AddComponent<Rigidbody>().isKinematic = true;
        box(wall);
        Entity& cart = make("cart", {0, 0, 10});
        cart.AddComponent<Rigidbody>().isKinematic = true;
        box(make("cartBox", {0, 0, 10}, &cart));
        Entity& keeper = make("keeper", {0, 0, 20});
        box(keeper);
        // Kept entities go after the scene's, so the scout's probe can still see the keeper.
        world.KeepAcrossLoads(keeper);
        for (Entity* prober : {&make("scout", {0, 0, -5}), &keeper}) {
            prober->AddComponent<TeardownProbe>().seen = &seen;
        }
        world.Step(0.02f);
        RaycastHit hit;
        // Shows that the wall is hit while the world stands; without this, the scout missing it
        // later would prove nothing.
        ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, Vector3::forward}, hit));
        EXPECT_EQ(hit.entity->name(), "wall");
    }
    // When the scout goes, the wall and the cart's box are already out of sight and all three rays
    // reach the keeper. When the keeper goes, its own box is no longer found either.
    EXPECT_THAT(seen, ::testing::ElementsAre("scout: keeper keeper keeper overlaps 1",
                                             "keeper: none none none overlaps 0"));
}

} // namespace
