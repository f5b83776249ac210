/*
 * Checks stack pieces that lose health, break and come back, with the effects, haptic pulses and
 * crack materials that go with it. The base fixture builds the particle and settings managers
 * first, as pieces reach them when they are shown or demolished. Degrade lowers the remaining
 * health and, once it is used up, hides the piece, restores its health and returns the damage left
 * over. A derived fixture adds a renderer with shared materials to see how cracks follow the
 * remaining health.
 */
#include "game/BaseStackPiece.h"
#include "game/CrackStackPiece.h"
#include "game/NextPointStackPiece.h"
#include "game/ParticleManager.h"
#include "platform/Entity.h"
#include "platform/RecordingHapticDevice.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "template/DataManager.h"

#include <gtest/gtest.h>
#include <memory>

using TamberTemplate::DataManager;

namespace {

WorldOptions Options() {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.seed = 3u;
    return options;
}

// Particle pools 0 to 3 and the saved settings, which is all a piece talks to.
struct PieceScene : ::testing::Test {
    World world{Options()};
    DataManager* data = nullptr;
    ParticleManager* particles = nullptr;
    std::vector<ParticleSystem*> effects;

    void SetUp() override {
        {
            // The whole managers tree is put together before creation runs, so the particle
            // manager finds its pool list filled and the effects do not play by themselves.
            World::BuildScope building(world);
            Entity& managers = world.CreateEntity("Managers");
            data = &managers.AddComponent<DataManager>();
            particles = &managers.AddComponent<ParticleManager>();
            for (int i = 0; i < 4; ++i) {
                Entity& e = world.CreateEntity("Effect " + std::to_string(i), &managers);
                ParticleSystem& system = e.AddComponent<ParticleSystem>();
                system.SetPlayOnCreate(false);
                // Kept in the order of the pools, so that effects[i] is the system behind pool i
                // and Plays can look it up by number.
                effects.push_back(&system);
                particles->particless.push_back({"effect " + std::to_string(i), &system, {}, 0});
            }
        }
        world.RunCreation(*world.Find("Managers"));
        world.Step();
    }

    template <class T> T& AddPiece(const std::string& name, int health, bool shown = true) {
        Entity& e = world.CreateEntity(name);
        e.transform().SetPosition({1, 2, 3});
        T& piece = e.AddComponent<T>();
        piece.health = health;
        // Health was set after the component was added, so this call is what brings the remaining
        // health up to it. It asks for no animation, which keeps the effect counts at zero.
        piece.SetPieceStatus(true, false);
        // Switches the object directly, so a piece that starts hidden has full health and has
        // played no effect.
        e.SetActive(shown);
        return piece;
    }
    int Plays(int pool) const { return effects[static_cast<size_t>(pool)]->playCount(); }
    const std::vector<int>& pulses() { return world.recordedHaptics().pulses(); }
};

TEST_F(PieceScene, DegradeReturnsTheOverflowOfAPieceItUsesUp) {
    struct Case {
        int change;
        int returned;
        bool shown;
        int left;
    };
    // From a piece left at 2 of 4; a demolished piece is hidden with its health reset.
    const Case cases[] = {{-1, 0, true, 1}, {-2, 0, false, 4}, {-5, -3, false, 4}, {3, 0, true, 5}};
    for (const Case& c : cases) {
        BaseStackPiece& piece = AddPiece<BaseStackPiece>("Piece", 4);
        // Brings the piece from 4 to 2, so that the remaining health differs from the full health
        // and a reset can be seen.
        piece.Degrade(-2);
        ASSERT_EQ(piece.remainingHealth(), 2);
        EXPECT_EQ(piece.Degrade(c.change), c.returned) << "change " << c.change;
        EXPECT_EQ(piece.GetPieceStatus(), c.shown) << "change " << c.change;
        EXPECT_EQ(piece.remainingHealth(), c.left) << "change " << c.change;
        // A new piece is built for each case, so no health or hidden state carries over.
        world.Destroy(piece.entity());
        world.Step();
    }
}

TEST_F(PieceScene, ShowingAnimatesOnlyAHiddenPieceAndAlwaysRestoresHealth) {
    BaseStackPiece& piece = AddPiece<BaseStackPiece>("Piece", 3, false);
    Transform& t = piece.transform();

    piece.SetPieceStatus(true, true);
    EXPECT_TRUE(piece.GetPieceStatus());
    EXPECT_EQ(Tweens::CountOf(&t), 1) << "the punch";
    EXPECT_EQ(Plays(1), 1);
    // Pool 1 is the effect for showing. The piece stands at height 2, so the effect belongs at
    // 2.3.
    EXPECT_EQ(effects[1]->transform().position(), Vector3(1, 2.3f, 3)) << "0.3 above the piece";
    // Long enough for the punch to finish. With no tween left on the transform, the count of zero
    // below proves that the second call started none.
    world.StepSeconds(0.6f);
    EXPECT_EQ(t.localScale(), Vector3::one) << "the punch ends where it began";

    // Lowers the health to 1, so that finding 3 afterwards shows the restore happens even when the
    // piece was already visible.
    piece.Degrade(-2);
    piece.SetPieceStatus(true, true);
    EXPECT_EQ(Tweens::CountOf(&t), 0) << "already shown: no animation";
    EXPECT_EQ(Plays(1), 1);
    EXPECT_EQ(piece.remainingHealth(), 3);

    piece.Degrade(-1);
    piece.SetPieceStatus(false, true);
    EXPECT_FALSE(piece.GetPieceStatus());
    EXPECT_EQ(Plays(1), 1) << "hiding never animates";
    EXPECT_EQ(piece.remainingHealth(), 3);
}

TEST_F(PieceScene, ShownMeansThePiecesOwnFlag) {
    Entity& parent = world.CreateEntity("Stack");
    BaseStackPiece& piece = AddPiece<BaseStackPiece>("Piece", 1);
    piece.transform().SetParent(&parent.transform());
    // Hides the piece on screen through its parent, yet its status stays true: a piece in a
    // switched-off stack does not count as demolished.
    parent.SetActive(false);
    EXPECT_TRUE(piece.GetPieceStatus());
}

TEST_F(PieceScene, DemolishBreaksAShownPieceWithAnEffectAndAPulse) {
    BaseStackPiece& piece = AddPiece<BaseStackPiece>("Piece", 2);
    piece.Demolish();
    EXPECT_FALSE(piece.GetPieceStatus());
    EXPECT_EQ(Plays(2), 1);
    EXPECT_EQ(effects[2]->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(pulses(), std::vector<int>{75});

    // A hidden piece: nothing at all, its health not even reset.
    piece.Degrade(-1);
    world.Step();
    piece.Demolish();
    EXPECT_EQ(Plays(2), 1);
    EXPECT_EQ(pulses().size(), 1u);
    EXPECT_EQ(piece.remainingHealth(), 1);

    // No pulse with vibration off.
    data->SetVibration(false);
    BaseStackPiece& other = AddPiece<BaseStackPiece>("Other", 2);
    other.Demolish();
    world.Step();
    EXPECT_EQ(Plays(2), 2);
    EXPECT_EQ(pulses().size(), 1u);
}

TEST_F(PieceScene, TheNextPointIsGivenInTheStacksCoordinates) {
    Entity& stack = world.CreateEntity("Stack");
    // Shift, turn and scale are all set so that a wrong space shows up: in world coordinates the
    // point lies at x 10 and height 3, while in the stack's own it is 0 and 1 + 0.5 = 1.5.
    stack.transform().SetPosition({10, 0, 0});
    stack.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    stack.transform().SetLocalScale(Vector3::one * 2.0f);
    NextPointStackPiece& piece = AddPiece<NextPointStackPiece>("Piece", 1);
    // False keeps the piece's local values instead of its place in the world, so its scale stays 1
    // and the stack's doubling is not cancelled out.
    piece.transform().SetParent(&stack.transform(), false);
    piece.transform().SetLocalPosition({0, 1, 0});
    Entity& anchor = world.CreateEntity("Next", &piece.entity());
    anchor.transform().SetLocalPosition({0, 0.5f, 0});
    piece.nextPoint = &anchor.transform();

    const Vector3 local = piece.GetNextPiecePointLocal();
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.y, 1.5f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
}

// Adds pieces with three material slots, where the two outer ones share the crack material and the
// middle one must be left alone.
struct CrackScene : PieceScene {
    std::shared_ptr<Material> crack = std::make_shared<Material>("crack", "Crack");
    std::shared_ptr<Material> plain = std::make_shared<Material>("plain");

    CrackStackPiece& AddCrackPiece(const std::string& name, int health) {
        // Set again for each piece, so the shared materials start from known values: 0 for no
        // cracks, and 0.25 in the plain one as a mark that would reveal an unwanted write.
        crack->SetFloat(CrackStackPiece::ALPHA, 0.0f);
        plain->SetFloat(CrackStackPiece::ALPHA, 0.25f);
        Entity& e = world.CreateEntity(name);
        // Added before the piece and never assigned to it, so the piece has to find the renderer
        // on its own object.
        MeshRenderer& renderer = e.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterials({crack, plain, crack});
        CrackStackPiece& piece = e.AddComponent<CrackStackPiece>();
        piece.health = health;
        piece.materialIndexes = {0, 2};
        // Needed after health is assigned, so that the piece starts with full remaining health and
        // uncracked materials.
        piece.ResetHealth();
        return piece;
    }
    static float Alpha(CrackStackPiece& piece, int slot) {
        // Reads whatever material sits in the slot now, which after cracking is the piece's own
        // copy and no longer the one the fixture handed in.
        return piece.GetComponent<MeshRenderer>()->sharedMaterial(slot)->GetFloat(CrackStackPiece::ALPHA);
    }
};

TEST_F(CrackScene, CracksShowMoreAsHealthFalls) {
    CrackStackPiece& piece = AddCrackPiece("Piece", 4);
    struct Step {
        int change;
        float alpha;
    };
    // The values fit (lost health + 1) / full health: one lost of 4 gives 2/4, two give 3/4 and
    // three give 4/4. The last point of health therefore already shows full cracks. A reset gives
    // 0 and not the 1/4 this would yield for no loss.
    for (Step s : {Step{-1, 0.5f}, Step{-1, 0.75f}, Step{-1, 1.0f}}) {
        EXPECT_EQ(piece.Degrade(s.change), 0);
        EXPECT_FLOAT_EQ(Alpha(piece, 0), s.alpha);
        EXPECT_FLOAT_EQ(Alpha(piece, 2), s.alpha);
        EXPECT_FLOAT_EQ(Alpha(piece, 1), 0.25f) << "a slot that is not listed stays as it was";
    }
    piece.ResetHealth();
    EXPECT_FLOAT_EQ(Alpha(piece, 0), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(piece, 2), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(piece, 1), 0.25f);
}

TEST_F(CrackScene, AUsedUpCrackPieceBreaksAndReturnsItsOverflow) {
    struct Case {
        int change;
        int returned;
    };
    // The second case goes 2 below zero and returns that rest, as a plain piece does, so cracking
    // does not change the damage count.
    for (Case c : {Case{-4, 0}, Case{-6, -2}}) {
        CrackStackPiece& piece = AddCrackPiece("Piece", 4);
        EXPECT_EQ(piece.Degrade(c.change), c.returned);
        EXPECT_FALSE(piece.GetPieceStatus());
        EXPECT_FLOAT_EQ(Alpha(piece, 0), 0.0f) << "demolition resets the cracks";
        world.Destroy(piece.entity());
        world.Step();
    }
}

TEST_F(CrackScene, PiecesSharingAMaterialCrackOnTheirOwnCopies) {
    CrackStackPiece& a = AddCrackPiece("A", 4);
    CrackStackPiece& b = AddCrackPiece("B", 4);
    // Leaves 1 of 4, the fully cracked state. If the value were written to the shared material,
    // both B and the original would show 1 as well.
    a.Degrade(-3);
    EXPECT_FLOAT_EQ(Alpha(a, 0), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(b, 0), 0.0f);
    EXPECT_FLOAT_EQ(crack->GetFloat(CrackStackPiece::ALPHA), 0.0f) << "the shared material is untouched";
}

TEST_F(CrackScene, WithoutARendererSetThePieceUsesTheOneOnItsObject) {
    CrackStackPiece& piece = AddCrackPiece("Piece", 2);
    EXPECT_EQ(piece.mr.Get(), piece.GetComponent<MeshRenderer>());
    // With a health of 2, one lost gives (1 + 1) / 2, so full cracks appear at once and prove that
    // the renderer it found is really used.
    piece.Degrade(-1);
    EXPECT_FLOAT_EQ(Alpha(piece, 0), 1.0f);
}

} // namespace
