/*
 * Checks a pool manager that lends out scene objects and collects them again once their users
 * switch them off. Start-up copies a pool's first child as a template, which stays at rest while
 * the others are lent. A taken object moves under an active holder, and a world step brings those
 * that are switched off back to the pool parent. When nothing rests, copies made by Reserve go out
 * first, then new copies of the template. Pools must be registered before the first step, since
 * that is when the manager sets them up.
 */
#include "game/PoolManager.h"

#include "AllocationCounter.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A world with one manager whose pools the tests fill in. AddPool comes first and Start after it,
// because the templates and holders exist only once the first step has run.
struct PoolScene : ::testing::Test {
    World world{Options()};
    PoolManager* manager = nullptr;

    static WorldOptions Options() {
        WorldOptions options;
        // Keeps saved data in memory, so a run leaves no file behind for the next one to read.
        options.savePath = ":memory:";
        return options;
    }
    // A pool parent with resting (switched-off) children of the given names.
    Transform& AddPool(const std::string& name, std::vector<std::string> children) {
        Entity& parent = world.CreateEntity(name);
        parent.transform().SetPosition({0, 5, 0});
        for (const std::string& child : children) {
            world.CreateEntity(child, &parent).SetActive(false);
        }
        // The first pool brings the manager into being and later ones join it, so pool indexes
        // follow the order of the AddPool calls.
        if (manager == nullptr) {
            manager = &world.CreateEntity("Pools").AddComponent<PoolManager>();
        }
        // Only the pool parent is given. The active holder is still null here and is filled in by
        // the manager at start-up.
        manager->pools.push_back({&parent.transform(), nullptr, nullptr});
        return parent.transform();
    }
    // One step is enough for start-up, and the same step also collects whatever is switched off,
    // which is why later tests call it directly.
    void Start() { world.Step(); }
    std::vector<std::string> Names(const Transform& t) const {
        std::vector<std::string> names;
        for (Transform* child : t.children()) {
            names.push_back(child->entity().name());
        }
        return names;
    }
    Transform* Take(int pool = 0) { return manager->GetObjFromPool(pool); }
};

TEST_F(PoolScene, StartUpKeepsATemplateAndHandsOutTheRestInOrderThenGrows) {
    Transform& parent = AddPool("Bullets", {"A", "B", "C"});
    Start();
    // The template is the extra first child, so three objects become four children and A itself
    // can still be lent.
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"A_preserved", "A", "B", "C"}));
    Transform* active = manager->transform().Find("Bullets_active");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(manager->pools[0].activePoolParent.Get(), active);

    std::vector<Transform*> taken;
    // One more than the pool holds: the first three takes empty it, and the fourth has to be a
    // fresh copy of the template.
    for (int i = 0; i < 4; ++i) {
        taken.push_back(Take());
        ASSERT_NE(taken.back(), nullptr);
        EXPECT_TRUE(taken.back()->entity().activeSelf());
        EXPECT_EQ(taken.back()->parent(), active);
    }
    EXPECT_EQ(taken[0]->entity().name(), "A");
    EXPECT_EQ(taken[1]->entity().name(), "B");
    EXPECT_EQ(taken[2]->entity().name(), "C");
    // Child 0 is the template. Handing it out would leave the pool with nothing to copy from
    // later.
    EXPECT_NE(taken[3], parent.GetChild(0)) << "the template itself is never handed out";
    EXPECT_EQ(Names(parent), std::vector<std::string>{"A_preserved"});
    EXPECT_EQ(active->childCount(), 4);
}

TEST_F(PoolScene, ObjectsComeBackFirstInFirstOutInTheOrderTheyWereHandedOut) {
    Transform& parent = AddPool("Bullets", {"A", "B", "C"});
    Start();
    Transform* a = Take();
    Transform* b = Take();
    Take();
    // Put away in reverse, B before A, so that the result can tell the two possible orders apart.
    // C stays out and is therefore absent from the list below.
    b->entity().SetActive(false);
    a->entity().SetActive(false);
    world.Step();
    // Back in the order they stand under the active holder, not the order they were put away.
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"A_preserved", "A", "B"}));
    EXPECT_EQ(Take(), a);
    EXPECT_EQ(Take(), b);
}

TEST_F(PoolScene, OnlyObjectsStillSwitchedOffAtTheCollectionGoBack) {
    Transform& parent = AddPool("Bullets", {"A", "B"});
    Start();
    Transform* a = Take();
    Transform* b = Take();
    // Switching off does not return an object at once. The state at the next step decides, so an
    // object that is on again by then stays with its user.
    a->entity().SetActive(false);
    a->entity().SetActive(true); // reused by its owner within the frame
    b->entity().SetActive(false);
    // Nothing rests at this point although B is already off, so the pool copies its template
    // instead of taking B back early.
    Transform* third = Take(); // before the collection: B is not back yet
    EXPECT_NE(third, b);
    EXPECT_NE(third, a);
    world.Step();
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"A_preserved", "B"}));
    EXPECT_EQ(a->parent(), manager->pools[0].activePoolParent.Get());
}

// With its only object lent out, the pool can still grow, because copies come from the template
// and not from the lent object, whose state may have changed.
TEST_F(PoolScene, AOneObjectPoolCopiesItsTemplateWhileThatObjectIsOut) {
    Transform& parent = AddPool("Sparks", {"S"});
    Start();
    Transform* first = Take();
    EXPECT_EQ(first->entity().name(), "S");
    Transform* second = Take();
    Transform* third = Take();
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(parent.childCount(), 1) << "only the template rests";
}

TEST_F(PoolScene, CopiesMadeInAdvanceStandInForNewOnesOnly) {
    Transform& parent = AddPool("Bullets", {"A"});
    Start();
    // The number is a total for the pool, not a number of copies to add: A counts as one, so
    // asking for three makes two.
    manager->Reserve(0, 3);
    Transform* reserve = manager->transform().Find("Bullets_reserve");
    ASSERT_NE(reserve, nullptr);
    EXPECT_EQ(reserve->childCount(), 2) << "A and two copies make three";
    manager->Reserve(0, 2);
    EXPECT_EQ(reserve->childCount(), 2) << "a smaller reserve takes nothing away";

    // Remembered before any take, since a reserved copy leaves this holder as soon as it is handed
    // out.
    Transform* madeFirst = reserve->GetChild(0);
    Transform* madeSecond = reserve->GetChild(1);
    Transform* a = Take();
    Transform* second = Take();
    Transform* third = Take();
    EXPECT_EQ(a->entity().name(), "A") << "what rests goes out before the reserve";
    EXPECT_EQ(second, madeFirst);
    EXPECT_EQ(third, madeSecond);
    EXPECT_EQ(reserve->childCount(), 0);
    EXPECT_TRUE(second->entity().activeSelf());
    EXPECT_EQ(third->parent(), manager->pools[0].activePoolParent.Get());

    // Once back, a used one goes out before any new copy.
    a->entity().SetActive(false);
    world.Step();
    EXPECT_EQ(Take(), a);
    // A is out again and the reserve is used up, so this take can only be met by a new copy.
    EXPECT_NE(Take(), nullptr) << "past the reserve the pool grows as before";
    EXPECT_EQ(Names(parent), std::vector<std::string>{"A_preserved"});
}

TEST_F(PoolScene, APoolWithoutObjectsIsReportedOnceAndHandsOutNothing) {
    // Must exist before Start, as the error for the empty pool is logged during start-up.
    LogCapture log;
    AddPool("Empty", {});
    AddPool("Full", {"F"});
    Start();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Please add pool object to the pool parent(Empty)"});
    // Index 0 is a valid pool that has no template. Asking it repeatedly gives null and adds no
    // further error, unlike the unknown index 7, which is logged when asked for.
    EXPECT_EQ(Take(0), nullptr);
    EXPECT_EQ(Take(0), nullptr);
    ASSERT_NE(Take(1), nullptr) << "the other pools work";
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(Take(7), nullptr);
    EXPECT_TRUE(log.Contains("no pool 7"));
}

TEST_F(PoolScene, AGrownPoolAllocatesNothingInItsSteadyState) {
    Transform& parent = AddPool("Bullets", {"A"});
    Start();
    // A warm-up round: five objects go out, are switched off and come back in the step. The first
    // round adds four copies to A, and the later ones find all five at rest.
    auto busyFrame = [&] {
        std::vector<Transform*> out;
        out.reserve(8);
        for (int i = 0; i < 5; ++i) {
            out.push_back(Take());
        }
        for (Transform* t : out) {
            t->entity().SetActive(false);
        }
        world.Step();
    };
    for (int i = 0; i < 3; ++i) {
        busyFrame();
    }
    const int grownTo = parent.childCount();
    EXPECT_EQ(grownTo, 6) << "the template and five objects at rest";
    std::vector<Transform*> out;
    // Room is made before the count is read, and clear keeps it, so the vector adds nothing to the
    // measured allocations. The lambda above builds its own vector and so cannot be used inside
    // the measured loop.
    out.reserve(8);
    size_t before = allocationCount();
    for (int frame = 0; frame < 50; ++frame) {
        out.clear();
        for (int i = 0; i < 5; ++i) {
            out.push_back(Take());
        }
        for (Transform* t : out) {
            t->entity().SetActive(false);
        }
        world.Step();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_EQ(parent.childCount(), grownTo);
}

// Objects made in advance are created on their first switch-on, as a new copy would be: with a
// body, a collider and a trail, that first switch-on still allocates nothing once the pool has
// been reserved and the physics has made room for the scene.
TEST_F(PoolScene, AReservedPoolsFirstSwitchOnsAllocateNothing) {
    Transform& parent = AddPool("Bullets", {});
    Entity& bullet = world.CreateEntity("Bullet", &parent.entity());
    // Switched off before its components are added, so that the body, collider and trail are first
    // created when the object is lent out.
    bullet.SetActive(false);
    bullet.AddComponent<Rigidbody>().useGravity = false;
    bullet.AddComponent<SphereCollider>().isTrigger = true;
    bullet.AddComponent<TrailRenderer>();
    // Something standing where the bullets appear, as a course would have.
    Entity& post = world.CreateEntity("Post");
    // The same position as the pool parent, so lent bullets overlap the post and the physics has
    // contacts to handle while allocations are counted.
    post.transform().SetPosition(parent.position());
    post.AddComponent<SphereCollider>();
    Start();
    // The bullet and eleven copies. The order matters: the copies must exist before the physics
    // makes room for the scene, and the step that follows is kept out of the count.
    manager->Reserve(0, 12);
    Physics::ReserveForScene();
    world.Step();
    std::vector<Transform*> out;
    out.reserve(12);
    const size_t before = allocationCount();
    // Four frames of three takes use up the twelve exactly. None is switched off in between, so
    // each take is a first switch-on and not a reuse.
    for (int frame = 0; frame < 4; ++frame) {
        for (int i = 0; i < 3; ++i) {
            out.push_back(Take());
            ASSERT_NE(out.back(), nullptr);
            EXPECT_TRUE(out.back()->entity().activeInHierarchy());
        }
        world.Step();
    }
    EXPECT_EQ(allocationCount() - before, 0u) << "twelve first switch-ons";
    EXPECT_EQ(parent.childCount(), 1) << "only the template rests; all twelve were made in advance";
}

} // namespace
