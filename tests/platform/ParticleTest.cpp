/*
 * Drives particle systems in a test world and checks their particles, counters and derived world
 * values. System builds a configured component that does not play by itself, so each test decides
 * when a burst is born. Time then moves either through the world or by calling Simulate on one
 * system directly. The settings are random ranges, so tests compare systems with each other, check
 * bounds, or narrow a range to a single value.
 */
#include "WorldFixture.h"
#include "platform/particles/ParticleSystem.h"

#include <gtest/gtest.h>

namespace {

class ParticleTest : public ::testing::Test, public WorldTest {
protected:
    // Returns a component that belongs to an entity in the fixture's world. Its shared defaults
    // are a burst of 20, lifetimes of 1 to 2 s and speeds of 1 to 3. Tests override these before
    // calling Play.
    ParticleSystem& System(const std::string& name, Entity* parent = nullptr) {
        Entity& e = world.CreateEntity(name, parent);
        e.SetActive(false); // configured before its creation, as scene data is
        ParticleSystem& ps = e.AddComponent<ParticleSystem>();
        ps.SetPlayOnCreate(false);
        ps.SetBurstCount(20);
        ps.SetStartLifetime({1.0f, 2.0f});
        ps.SetStartSpeed({1.0f, 3.0f});
        ps.SetStartSize({0.1f, 0.3f});
        e.SetActive(true);
        return ps;
    }
};

TEST_F(ParticleTest, PlayRestartsABurst) {
    ParticleSystem& ps = System("sparks");
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 20) << "the burst is born at once";
    EXPECT_EQ(ps.playCount(), 1);

    // Half a second is below the shortest lifetime of 1 s, so the full burst must still be alive.
    world.StepSeconds(0.5f);
    ASSERT_EQ(ps.particleCount(), 20);
    EXPECT_GT(ps.particles()[0].age, 0.4f);

    ps.Play();
    EXPECT_EQ(ps.playCount(), 2);
    EXPECT_EQ(ps.particleCount(), 20);
    EXPECT_EQ(ps.particles()[0].age, 0.0f) << "a second play starts over";

    // Longer than the longest possible lifetime of 2 s, so the result does not depend on the
    // random draws.
    world.StepSeconds(2.1f);
    EXPECT_EQ(ps.particleCount(), 0) << "every particle has lived out its lifetime";
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, SimulationRepeatsExactlyForTheSameSeed) {
    ParticleSystem& a = System("a");
    ParticleSystem& b = System("b");
    ParticleSystem& other = System("other");
    // Systems a and b keep the seed they were created with, and only this one gets another. The
    // settings are otherwise the same, so a difference in position comes from the seed.
    other.SetRandomSeed(7);
    a.shape().type = b.shape().type = other.shape().type = ParticleShapeType::Sphere;
    for (ParticleSystem* ps : {&a, &b, &other}) {
        ps->Play();
    }
    world.StepSeconds(0.3f);
    ASSERT_EQ(a.particleCount(), b.particleCount());
    for (int i = 0; i < a.particleCount(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
        EXPECT_EQ(a.particles()[i].size, b.particles()[i].size);
    }
    EXPECT_NE(a.particles()[0].position, other.particles()[0].position);

    // Kept as a copy, because the next Play replaces the particles.
    Vector3 first = a.particles()[0].position;
    a.Play();
    world.StepSeconds(0.3f);
    EXPECT_NE(a.particles()[0].position, first) << "each play draws afresh";
}

TEST_F(ParticleTest, LifeChangesColourAndSizeAndGravityPulls) {
    ParticleSystem& ps = System("confetti");
    // One particle with equal range ends and no starting speed takes chance out of its life, size
    // and speed, so exact values can be expected.
    ps.SetBurstCount(1);
    ps.SetStartLifetime({2.0f, 2.0f});
    ps.SetStartSpeed({0.0f, 0.0f});
    ps.SetStartSize({1.0f, 1.0f});
    ps.SetStartColor({1.0f, 0.5f, 0.0f, 1.0f});
    ps.SetEndColor({1.0f, 1.0f, 1.0f, 0.0f});
    ps.SetEndSizeScale(0.0f);
    ps.SetGravityModifier(1.0f);
    ps.SetSimulationSpace(SimulationSpace::World);
    ps.transform().SetPosition({0, 10, 0});
    ps.Play();
    // Ten steps of 0.1 s bring the particle to age 1 of a 2 s life, the halfway point that the
    // values below rely on.
    for (int i = 0; i < 10; ++i) {
        ps.Simulate(0.1f);
    }
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.color.r, 1.0f, 1e-5f);
    // A plain blend from start to end would give green 0.75. The expected 0.5 fits a fade from
    // white to the end colour multiplied onto the start colour.
    EXPECT_NEAR(p.color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f) << "half its life: half faded";
    EXPECT_NEAR(p.size, 0.5f, 1e-5f);
    // Ten steps of 0.1 s under 9.81: between the exact fall and one step more.
    float fall = 10.0f - p.position.y;
    // The bounds are about 4.91 and 5.94. Updating velocity before position gives 9.81 * 0.01 * 55
    // = 5.40, which fits, while moving first gives 4.41 and fails.
    EXPECT_GT(fall, 0.5f * 9.81f * 1.0f * 1.0f);
    EXPECT_LT(fall, 0.5f * 9.81f * 1.1f * 1.1f);
}

TEST_F(ParticleTest, MeshShapeBearsParticlesOnItsSurface) {
    ParticleSystem& ps = System("stack break");
    ps.SetShapeMesh(Mesh::Primitive(MeshKind::Quad));
    ps.SetBurstCount(50);
    ps.Play();
    // Read straight after Play, before any step, so the positions are still the points of birth on
    // the unit quad in the plane z = 0.
    for (const Particle& p : ps.particles()) {
        EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(p.position.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.position.y), 0.5f + 1e-5f);
        EXPECT_LT(p.velocity.z, 0.0f) << "leaves along the face normal";
    }
}

TEST_F(ParticleTest, LocalScaleScalesWhatIsDrawn) {
    ParticleSystem& ps = System("hit");
    ps.shape().type = ParticleShapeType::Box;
    ps.Play();
    // Moved and scaled after the burst is born: in local simulation the transform still applies to
    // living particles. A local x of 0.25 is drawn at 5 + 2 * 0.25 = 5.5.
    ps.transform().SetPosition({5, 0, 0});
    ps.transform().SetLocalScale(Vector3::one * 2.0f);
    const Particle& p = ps.particles()[0];
    Vector3 drawn = ps.WorldPosition(p);
    EXPECT_NEAR(drawn.x, 5.0f + 2.0f * p.position.x, 1e-5f);
    EXPECT_NEAR(ps.WorldSize(p), 2.0f * p.size, 1e-5f);

    ParticleSystem& inWorld = System("world");
    inWorld.SetSimulationSpace(SimulationSpace::World);
    // In world space the scale has to be set before Play, because it is taken at birth: 0.5 * 3 =
    // 1.5.
    inWorld.transform().SetLocalScale(Vector3::one * 3.0f);
    inWorld.SetStartSize({0.5f, 0.5f});
    inWorld.Play();
    EXPECT_NEAR(inWorld.WorldSize(inWorld.particles()[0]), 1.5f, 1e-5f) << "born at the system's scale";
}

TEST_F(ParticleTest, PlayReachesChildSystemsAndLimitsHold) {
    ParticleSystem& parent = System("confetti");
    ParticleSystem& child = System("left", &parent.entity());
    child.SetMaxParticles(5);
    parent.Play();
    EXPECT_EQ(child.playCount(), 1);
    EXPECT_EQ(child.particleCount(), 5) << "capped at maxParticles";
    // Passing false keeps the call to this system, so the child's play count stays at 1.
    parent.Play(false);
    EXPECT_EQ(child.playCount(), 1);

    parent.Stop();
    world.StepSeconds(0.1f);
    EXPECT_FALSE(parent.isEmitting());
    EXPECT_TRUE(parent.isPlaying()) << "stopped, but its particles live on";
    // Unlike Stop, this removes living particles, in the child as well. After 0.1 s none of them
    // could have died of age.
    parent.Clear();
    EXPECT_EQ(parent.particleCount(), 0);
    EXPECT_EQ(child.particleCount(), 0);
}

TEST_F(ParticleTest, LoopingSystemsEmitOverTimeAndBurstEachCycle) {
    ParticleSystem& ps = System("smoke");
    ps.SetLooping(true);
    ps.SetDuration(1.0f);
    ps.SetBurstCount(3);
    ps.SetRateOverTime(10.0f);
    // Longer than the 2.5 s simulated below, so no particle dies and the count equals the number
    // emitted.
    ps.SetStartLifetime({10.0f, 10.0f});
    ps.Play();
    for (int i = 0; i < 25; ++i) {
        ps.Simulate(0.1f);
    }
    // Two more bursts at 1 s and 2 s, and ten a second in between.
    EXPECT_NEAR(ps.particleCount(), 3 * 3 + 25, 1);
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, ValidationNamesImpossibleSettings) {
    ParticleSystem& ps = System("bad");
    std::string error;
    EXPECT_TRUE(ps.ValidateData(error));
    ps.shape().type = ParticleShapeType::Mesh;
    EXPECT_FALSE(ps.ValidateData(error));
    EXPECT_NE(error.find("mesh"), std::string::npos);
    // Leaving the mesh shape removes the first error, so the next failure can come from the
    // reversed speed range alone.
    ps.shape().type = ParticleShapeType::Cone;
    ps.SetStartSpeed({3.0f, 1.0f});
    EXPECT_FALSE(ps.ValidateData(error));
    EXPECT_NE(error.find("startSpeed"), std::string::npos);
}

} // namespace
