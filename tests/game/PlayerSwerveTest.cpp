/*
 * Drives the swerving body by hand in a small world and checks where it sits, how it rolls and
 * what its calls switch on or off. The fixture hangs models, a name label, a stun effect and
 * confetti under a kinematic body, wires them into the component and steps once before a test
 * begins. Move puts the slide on the body but the roll on the separate models transform. A spin
 * writes that same rotation, and canRotate tells which of the two owns it at the moment.
 */
#include "game/PlayerSwerve.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"

#include <gtest/gtest.h>

namespace {

WorldOptions Options() {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.seed = 7u;
    return options;
}

// The roll about the local forward axis, in degrees (-180..180].
float RollOf(const Transform& t) {
    // Euler angles come back as 0 to 360 here, so a roll to the other side needs folding: 345
    // becomes -15, while exactly 180 stays 180.
    float z = t.localEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// A particle system that waits to be played, made the way a scene load makes it.
ParticleSystem& AddSystem(Entity& e) {
    ParticleSystem* system = nullptr;
    {
        // The flag has to be off before creation runs, or the system would count a play of its own
        // and upset the playCount checks. The inner braces close the scope before RunCreation is
        // called.
        World::BuildScope building(e.world());
        system = &e.AddComponent<ParticleSystem>();
        system->SetPlayOnCreate(false);
    }
    e.world().RunCreation(e);
    return *system;
}

struct BodyScene : ::testing::Test {
    World world{Options()};
    PlayerSwerve* body = nullptr;
    Transform* rotateParent = nullptr;
    TextLabel* label = nullptr;
    ParticleSystem* stun = nullptr;
    Rigidbody* rigidbody = nullptr;
    Entity* confetti = nullptr;

    void SetUp() override {
        Entity& root = world.CreateEntity("Craft");
        Entity& b = world.CreateEntity("Body", &root);
        b.transform().SetLocalPosition({0, 1.5f, 0});
        rigidbody = &b.AddComponent<Rigidbody>();
        // Kinematic and without gravity, the body stays where Move puts it until Stunned gives it
        // to the physics.
        rigidbody->isKinematic = true;
        rigidbody->useGravity = false;
        body = &b.AddComponent<PlayerSwerve>();
        rotateParent = &world.CreateEntity("Models", &b).transform();
        label = &world.CreateEntity("Name", &b).AddComponent<TextLabel>();
        stun = &AddSystem(world.CreateEntity("Stun", &b));
        confetti = &world.CreateEntity("Confetti", &b);
        body->rotateParent = rotateParent;
        body->droneName = label;
        body->stunParticle = stun;
        body->confetti = &confetti->transform();
        world.Step();
    }

    // Frames of Move with the same sideways change, until the roll has settled.
    void Roll(float diffX, int frames = 120) {
        // A frame covers about a sixth of the remaining angle, so after 120 frames roughly
        // (5/6)^120 of it is left. Even a swing from -15 to 15 degrees then ends far inside the
        // 1e-3 tolerance.
        for (int i = 0; i < frames; ++i) {
            body->Move(2.0f, diffX);
            world.Step();
        }
    }
};

TEST_F(BodyScene, MovePlacesTheBodySidewaysAndRollsTowardTheClampedAngle) {
    struct Case {
        float diffX;
        float roll;
    };
    // The angle is 800 degrees per unit of diffX, held within 15 either way: 0.005 gives 4, while
    // -0.1 would give -80 and stops at -15. The cases share one body, so each starts from the roll
    // the last one left.
    for (Case c : {Case{0.005f, 4.0f}, Case{-0.1f, -15.0f}, Case{0.1f, 15.0f}, Case{0.0f, 0.0f}}) {
        Roll(c.diffX);
        EXPECT_NEAR(RollOf(*rotateParent), c.roll, 1e-3f) << "diffX " << c.diffX;
    }
    EXPECT_EQ(body->transform().localPosition(), Vector3(2.0f, 1.5f, 0.0f)) << "height kept, depth 0";
}

TEST_F(BodyScene, OneFrameOfRollCoversATenthTimesTheFrameTime) {
    body->Move(-1.0f, 0.01f);
    // dt 1/60 gives the factor 1/6 of the way from level toward 8 degrees.
    const Quaternion expected =
        Quaternion::Lerp(Quaternion::identity, Quaternion::AngleAxis(8.0f, Vector3::forward), 10.0f / 60.0f);
    EXPECT_LT(Quaternion::Angle(rotateParent->localRotation(), expected), 0.05f);
    // Unlike the roll, the sideways position is not eased: it is reached within the one call.
    EXPECT_EQ(body->transform().localPosition().x, -1.0f);
}

TEST_F(BodyScene, ASpinTakesOverTheRotationUntilItCompletes) {
    body->UpgradeRotate();
    EXPECT_FALSE(body->canRotate);
    world.StepSeconds(0.5f);
    const Quaternion midSpin = rotateParent->localRotation();
    // This diffX would roll the models to 15 degrees if the spin did not hold the rotation, so
    // exact equality with midSpin proves that Move wrote nothing to it.
    body->Move(3.0f, 0.1f);
    EXPECT_EQ(body->transform().localPosition().x, 3.0f) << "the slide goes on";
    EXPECT_EQ(rotateParent->localRotation(), midSpin) << "the roll waits";
    // Together with the first half second this makes 1.05, just past the one-second spin.
    world.StepSeconds(0.55f);
    EXPECT_TRUE(body->canRotate);
    EXPECT_LT(Quaternion::Angle(rotateParent->localRotation(), Quaternion::identity), 0.05f) << "a full turn";
}

TEST_F(BodyScene, ASpinDuringASpinSnapsTheFirstToItsEnd) {
    rotateParent->SetLocalRotation(Quaternion::AngleAxis(10.0f, Vector3::forward));
    body->UpgradeRotate();
    world.StepSeconds(0.3f);
    body->UpgradeRotate();
    // The first jumped to its end (a full turn from 10 degrees) and the second starts there.
    EXPECT_NEAR(RollOf(*rotateParent), 10.0f, 0.05f);
    EXPECT_FALSE(body->canRotate);
    // The first spin would have ended 0.7 seconds after the second began. Still being locked at
    // 0.9 shows that the replaced spin does not release canRotate early.
    world.StepSeconds(0.9f);
    EXPECT_FALSE(body->canRotate) << "the second spin plays its full second";
    world.StepSeconds(0.15f);
    EXPECT_TRUE(body->canRotate);
    EXPECT_NEAR(RollOf(*rotateParent), 10.0f, 0.05f);
}

TEST_F(BodyScene, ResetTransformLevelsBodyAndModels) {
    body->transform().SetLocalRotation(Quaternion::Euler(5, 0, 0));
    rotateParent->SetLocalRotation(Quaternion::Euler(0, 0, 12));
    body->ResetTransform();
    EXPECT_EQ(body->transform().localRotation(), Quaternion::identity);
    EXPECT_EQ(rotateParent->localRotation(), Quaternion::identity);
}

TEST_F(BodyScene, StunnedPlaysTheStunAndHandsTheBodyToThePhysicsEvenTwice) {
    body->Stunned();
    body->Stunned();
    EXPECT_EQ(stun->playCount(), 2);
    EXPECT_FALSE(rigidbody->isKinematic);
    // Gravity was switched off in SetUp, so the test supplies the downward speed itself. A body
    // that was still kinematic would not be carried along by it.
    rigidbody->velocity = {0, -1, 0};
    const float y = body->transform().position().y;
    world.StepSeconds(0.2f);
    EXPECT_LT(body->transform().position().y, y) << "the physics moves it";
}

TEST_F(BodyScene, GameEndedPlaysActiveConfettiAndHidesTheNameForGood) {
    ParticleSystem& top = AddSystem(*confetti);
    ParticleSystem& nested = AddSystem(world.CreateEntity("Burst", confetti));
    Entity& off = world.CreateEntity("Off", confetti);
    ParticleSystem& hidden = AddSystem(off);
    // Switched off only after its system was created, so a play count of zero comes from the
    // inactive object and not from a system that was never set up.
    off.SetActive(false);
    world.Step();

    body->GameEnded();
    EXPECT_EQ(top.playCount(), 1);
    EXPECT_EQ(nested.playCount(), 1) << "played once, not again through its parent";
    EXPECT_EQ(hidden.playCount(), 0);
    EXPECT_FALSE(label->entity().activeSelf());

    // A later rename still reaches the text, but it must not bring the hidden label back.
    label->SetText("Hornet");
    body->UpdateDroneName("Wasp");
    EXPECT_EQ(label->text(), "Wasp");
    EXPECT_FALSE(label->entity().activeSelf());
}

} // namespace
