/*
 * Checks the pools from which ParticleManager plays its effects. Each pool starts from a template
 * system; plays within one frame each take the next member, copies are made when the members run
 * out, and a world step lets the pool start again from the first. The tests therefore register
 * their pools, step the world once so that the manager takes them in, and then play. Play counts
 * and member lists show which system was used.
 */
#include "game/ParticleManager.h"

#include "AllocationCounter.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

namespace {

// Holds a world with a manager that has no pools yet. Pools have to be added before the first
// step, since the manager looks them over during it.
struct ParticleScene : ::testing::Test {
    World world{Options()};
    ParticleManager* manager = nullptr;
    Entity* effects = nullptr;

    static WorldOptions Options() {
        WorldOptions options;
        options.savePath = ":memory:";
        return options;
    }
    void SetUp() override {
        effects = &world.CreateEntity("Effects");
        effects->transform().SetPosition({0, 0, 50});
        manager = &world.CreateEntity("Particles").AddComponent<ParticleManager>();
    }
    // A template system placed under "Effects", as scene data would place it.
    ParticleSystem& AddPool(const std::string& name) {
        Entity* e = nullptr;
        ParticleSystem* system = nullptr;
        {
            // Values first, creation after, as a scene load does.
            World::BuildScope building(world);
            // Holds back creation while the scope is open; RunCreation may follow only once it has
            // closed, so the system starts with the values set here.
            e = &world.CreateEntity(name, effects);
            system = &e->AddComponent<ParticleSystem>();
            // Without this the system could play by itself, and the play counts would no longer
            // show the manager's plays alone.
            system->SetPlayOnCreate(false);
            system->SetBurstCount(4);
        }
        world.RunCreation(*e);
        // The entry starts with an empty member list; the template becomes member 0 by the time
        // the pools are first used.
        manager->particless.push_back({name, system, {}, 0});
        // Refers to the component and not to the list entry, so it stays valid when later pools
        // make the list grow.
        return *system;
    }
    // Refers into the manager's list, so don't keep it across another AddPool.
    const std::vector<Ref<ParticleSystem>>& Members(int pool) const {
        return manager->particless[static_cast<size_t>(pool)].particles;
    }
};

TEST_F(ParticleScene, OnePlayAFrameKeepsReusingTheTemplate) {
    AddPool("Show");
    ParticleSystem& breakFx = AddPool("Break");
    world.Step();
    for (int frame = 0; frame < 10; ++frame) {
        manager->PlayParticle(1, Vector3(static_cast<float>(frame), 0, 0));
        // Starts a new frame, so the next play goes back to the template; ten frames give ten
        // plays on one system and no copy.
        world.Step();
    }
    ASSERT_EQ(Members(1).size(), 1u);
    EXPECT_EQ(Members(1)[0].Get(), &breakFx);
    EXPECT_EQ(breakFx.playCount(), 10);
    EXPECT_FLOAT_EQ(breakFx.transform().position().x, 9.0f);
}

TEST_F(ParticleScene, ABusierFrameGrowsThePoolOnceByCopiesBesideTheTemplate) {
    ParticleSystem& fx = AddPool("Break");
    world.Step();
    const Vector3 spots[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // Three plays with no step between them need three members: the template and two copies.
    for (Vector3 p : spots) {
        manager->PlayParticle(0, p);
    }
    ASSERT_EQ(Members(0).size(), 3u);
    EXPECT_EQ(Members(0)[0].Get(), &fx) << "the template plays first";
    for (int k = 0; k < 3; ++k) {
        ParticleSystem& member = *Members(0)[static_cast<size_t>(k)];
        EXPECT_FLOAT_EQ(member.transform().position().x, spots[k].x);
        EXPECT_EQ(member.playCount(), 1);
        EXPECT_EQ(member.transform().parent(), &effects->transform()) << "copies sit beside the template";
    }
    world.Step();
    for (Vector3 p : spots) {
        manager->PlayParticle(0, p);
    }
    EXPECT_EQ(Members(0).size(), 3u) << "an equally busy frame makes no copy";
    // One play in each of the two frames, so members are taken in the same order again.
    EXPECT_EQ(Members(0)[2]->playCount(), 2);
}

TEST_F(ParticleScene, PlaysPlaceRotateAndScaleTheirMember) {
    AddPool("Show");
    world.Step();
    // This form takes Euler angles and one scale for all three axes; the next one takes a
    // quaternion and a scale per axis.
    manager->PlayParticle(0, Vector3(1, 2, 3), Vector3(0, 0, 0), 2.0f);
    Transform& t = Members(0)[0]->transform();
    EXPECT_FLOAT_EQ(t.position().y, 2.0f);
    EXPECT_NEAR(Quaternion::Angle(t.rotation(), Quaternion::identity), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t.localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(t.localScale().z, 2.0f);
    // The step matters for `t`: without it the next play would take a second member, and `t` would
    // still show the first one.
    world.Step();
    manager->PlayParticle(0, Vector3(0, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(1, 2, 3));
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t.localScale().y, 2.0f);
    world.Step();
    // Sets a scale that the following play, which names none, must replace with 1.
    manager->SetParticleScale(0, Vector3(5, 5, 5));
    manager->PlayParticle(0, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f) << "every play sets the scale itself";
}

TEST_F(ParticleScene, NameFormsUseTheFirstPoolOfThatNameAndIgnoreUnknownNames) {
    ParticleSystem& first = AddPool("Spark");
    ParticleSystem& second = AddPool("Spark");
    world.Step();
    manager->PlayParticle("Spark", Vector3(0, 0, 0));
    // Names match by exact case, so "spark" finds no pool.
    manager->PlayParticle("spark", Vector3(0, 0, 0));
    manager->PlayParticle("Smoke", Vector3(0, 0, 0), Vector3(0, 0, 0), 3.0f);
    EXPECT_EQ(first.playCount(), 1);
    EXPECT_EQ(second.playCount(), 0);
    EXPECT_EQ(effects->transform().childCount(), 2) << "nothing was created";
}

TEST_F(ParticleScene, AShapeSetForTheNextPlayStaysWithThatMember) {
    AddPool("Break");
    world.Step();
    // Uses up the template for this frame. The member for the next play is then index 1, which
    // does not exist until SetParticleShape needs it.
    manager->PlayParticle(0, Vector3(0, 0, 0));
    auto cube = Mesh::Primitive(MeshKind::Cube);
    manager->SetParticleShape(0, cube);
    ASSERT_EQ(Members(0).size(), 2u) << "the member for the next play was made to take the shape";
    ParticleSystem& shaped = *Members(0)[1];
    manager->PlayParticle(0, Vector3(0, 0, 0));
    EXPECT_EQ(shaped.playCount(), 1);
    EXPECT_EQ(shaped.shape().type, ParticleShapeType::Mesh);
    EXPECT_EQ(shaped.shape().mesh, cube);
    world.Step();
    manager->PlayParticle(0, Vector3(0, 0, 0));
    // The second play of the frame reaches member 1 again, which brings its count to 2 and shows
    // that the shape was not reset.
    manager->PlayParticle(0, Vector3(0, 0, 0));
    EXPECT_EQ(shaped.playCount(), 2);
    EXPECT_EQ(shaped.shape().mesh, cube) << "still set a frame later";
    EXPECT_NE(Members(0)[0]->shape().type, ParticleShapeType::Mesh);
}

TEST_F(ParticleScene, MissingPoolsAndTemplatesAreReportedAndPlayNothing) {
    LogCapture log;
    AddPool("Show");
    // A pool without a template keeps its index, so the manager has to tolerate it both by number
    // and by name.
    manager->particless.push_back({"Nothing", nullptr, {}, 0});
    world.Step();
    EXPECT_TRUE(log.Contains("pool 1 (\"Nothing\") has no particle system"));
    manager->PlayParticle(1, Vector3(0, 0, 0));
    manager->PlayParticle("Nothing", Vector3(0, 0, 0));
    // Two pools exist, so index 4 is out of range; it is reported and nothing is played.
    manager->PlayParticle(4, Vector3(0, 0, 0));
    EXPECT_TRUE(log.Contains("has no pool 4"));
    EXPECT_EQ(effects->transform().childCount(), 1);
}

TEST_F(ParticleScene, PlaysAllocateNothingOnceThePoolsHaveGrown) {
    AddPool("Show");
    AddPool("Break");
    world.Step();
    auto busyFrame = [&] {
        for (int i = 0; i < 3; ++i) {
            manager->PlayParticle(1, Vector3(static_cast<float>(i), 0, 0));
            manager->PlayParticle(0, Vector3(0, static_cast<float>(i), 0), Vector3(0, 0, 0), 1.5f);
        }
        world.Step();
    };
    // Lets both pools grow to three members before counting, because making copies does allocate.
    for (int i = 0; i < 3; ++i) {
        busyFrame();
    }
    // The measured frames are as busy as those before, so they must find each member ready.
    size_t before = allocationCount();
    for (int i = 0; i < 30; ++i) {
        busyFrame();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_EQ(Members(0).size(), 3u);
    EXPECT_EQ(Members(1).size(), 3u);
}

TEST_F(ParticleScene, ASecondManagerLeavesTheFirstInCharge) {
    // Created while the first manager is alive: the shared instance stays with the first, and the
    // second is not destroyed.
    ParticleManager& second = world.CreateEntity("More particles").AddComponent<ParticleManager>();
    EXPECT_EQ(ParticleManager::instance.Get(), manager);
    EXPECT_TRUE(second.IsAlive());
}

} // namespace
