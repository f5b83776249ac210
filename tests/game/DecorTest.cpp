/*
 * Runs the decoration components (scrolling belt, tint, bobbing arrow, rotator) in worlds stepped
 * by hand, then reads back the materials and transforms they changed. Where a component needs its
 * fields set first, it is added inside a World::BuildScope and started with RunCreation() once
 * they are filled in. Several tests turn drawing off to see which motions rest when nothing shows
 * them. Tests that compare cases give each a World of its own, because the tween functions reach
 * the newest world.
 */
#include "game/ArrowTween.h"
#include "game/BantMove.h"
#include "game/ColorSetter.h"
#include "game/RotateTween.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Frames of 1/16 s add up exactly, so tween times land where the test says.
constexpr float FRAME = 1.0f / 16.0f;

struct DecorTest : ::testing::Test {
    World world{Options()};

    static WorldOptions Options() {
        WorldOptions options;
        options.contentRoot = DRONERUN_CONTENT_DIR;
        options.seed = 7u;
        options.frameTime = FRAME;
        return options;
    }

    // Rounds to whole frames: 0.5 s is 8 frames of 1/16 s. A time that is no multiple of 1/16 s
    // moves to the nearest frame.
    void Advance(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) {
            world.Step(FRAME);
        }
    }

    // A cube drawn with `shared`, whose component is added before its creation runs, as a
    // scene load would.
    template <class T> T& Decorated(const std::string& name, std::shared_ptr<const Material> shared) {
        // The scope holds creation back, so the caller can still set fields such as col on the
        // returned component; nothing starts until the caller runs RunCreation() on its entity.
        World::BuildScope building(world);
        Entity& e = world.CreateEntity(name);
        e.AddComponent<MeshRenderer>().SetSharedMaterials({std::move(shared)});
        return e.AddComponent<T>();
    }

    // The offset is non-zero on both axes and the colour is not a default-looking white, so a
    // component that wrote to the shared material would show up in the comparisons.
    std::shared_ptr<Material> belt = [] {
        auto m = std::make_shared<Material>("belt");
        m->SetTextureOffset(Material::MAIN_TEX, {0.25f, 0.5f});
        m->SetColor(Material::BASE_COLOR, Color::gray);
        return m;
    }();
};

TEST_F(DecorTest, BeltScrollsItsOwnCopyOneWidthPerSecond) {
    BantMove& moving = Decorated<BantMove>("belt", belt);
    // A second renderer on the same shared material, without the component: it would scroll along
    // if the belt changed the original instead of its copy.
    Entity& still = world.CreateEntity("still");
    MeshRenderer& stillRenderer = still.AddComponent<MeshRenderer>();
    stillRenderer.SetSharedMaterials({belt});
    world.RunCreation(moving.entity());

    Advance(0.5f);
    MeshRenderer& renderer = *moving.entity().GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer.hasOwnMaterials());
    const Vector2 offset = renderer.sharedMaterial()->GetTextureOffset(Material::MAIN_TEX);
    // Half a second at one width per second goes on from the material's own 0.25 to 0.75. Y does
    // not keep its 0.5 but is set to 0.
    EXPECT_FLOAT_EQ(offset.x, 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(offset.y, 0.0f) << "the belt runs along X only";

    EXPECT_EQ(belt->GetTextureOffset(Material::MAIN_TEX), Vector2(0.25f, 0.5f))
        << "shared material untouched";
    EXPECT_EQ(stillRenderer.sharedMaterial()->GetTextureOffset(Material::MAIN_TEX), Vector2(0.25f, 0.5f));

    world.SetDrawn(false);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(renderer.sharedMaterial()->GetTextureOffset(Material::MAIN_TEX).x, 0.25f + 0.5f)
        << "nothing draws the world: the belt rests";
}

TEST_F(DecorTest, ColourSettersSharingAMaterialEachTintTheirOwnCopy) {
    ColorSetter& red = Decorated<ColorSetter>("red", belt);
    red.col = Color::red;
    ColorSetter& blue = Decorated<ColorSetter>("blue", belt);
    blue.col = Color::blue;
    world.RunCreation(red.entity());
    world.RunCreation(blue.entity());
    world.Step();

    // Had both setters written to the shared material, the two cubes would show the same colour,
    // that of the setter that ran last.
    EXPECT_EQ(red.GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color::red);
    EXPECT_EQ(blue.GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color::blue);
    EXPECT_EQ(belt->color(), Color::gray);
}

TEST_F(DecorTest, ArrowDipsSquashesThenRisesSpinsAndStretchesEveryCycle) {
    struct Row {
        const char* name;
        Vector3 euler;
        float dipDirection;
    };
    // The dip follows the arrow's own down direction: half a turn about X points it at world up,
    // so the upside-down arrow goes from 1 to 1.3 where the upright one goes to 0.7.
    for (const Row& row : {Row{"upright", {0, 0, 0}, -1.0f}, Row{"upside down", {180, 0, 0}, 1.0f}}) {
        SCOPED_TRACE(row.name);
        World fresh{Options()};
        Entity& arrow = fresh.CreateEntity("arrow");
        arrow.transform().SetPosition({2, 1, 5});
        arrow.transform().SetEulerAngles(row.euler);
        arrow.transform().SetLocalScale({100, 100, 100});
        const Quaternion start = arrow.transform().rotation();
        arrow.AddComponent<ArrowTween>();

        // Twentieths of a second land on the ends of the two halves of the cycle.
        auto advance = [&](float seconds) {
            for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.05f)); ++i) {
                fresh.Step(0.05f);
            }
        };
        // The cycle has a dip of 0.7 s and a rise of 1.0 s, so 14 frames of 0.05 s end exactly at
        // the lowest point, with the height squashed from 100 to 60.
        advance(0.7f);
        EXPECT_NEAR(arrow.transform().position().y, 1.0f + row.dipDirection * 0.3f, 1e-4f) << "dipped";
        EXPECT_NEAR(arrow.transform().localScale().y, 60.0f, 1e-3f) << "squashed";
        EXPECT_FLOAT_EQ(arrow.transform().localScale().x, 100.0f);
        EXPECT_LT(Quaternion::Angle(arrow.transform().rotation(), start), 0.01f) << "no spin while dipping";

        // Looks into the middle of the rise, 0.4 s in. A whole turn ends at the starting rotation,
        // so without this check an arrow that never spun would pass the one at the end of the
        // cycle.
        advance(0.4f);
        EXPECT_GT(Quaternion::Angle(arrow.transform().rotation(), start), 10.0f) << "spinning on the way up";

        advance(0.6f);
        EXPECT_NEAR(arrow.transform().position().y, 1.0f, 1e-3f) << "back up after 1.7 s";
        EXPECT_NEAR(arrow.transform().localScale().y, 100.0f, 1e-2f);
        EXPECT_LT(Quaternion::Angle(arrow.transform().rotation(), start), 0.5f) << "one whole turn";

        advance(0.7f);
        EXPECT_NEAR(arrow.transform().position().y, 1.0f + row.dipDirection * 0.3f, 1e-3f) << "dips again";
    }
}

TEST_F(DecorTest, ArrowInAWorldNothingDrawsRestsOnceItsWholeCycleHasBegun) {
    world.SetDrawn(false);
    Entity& arrow = world.CreateEntity("arrow");
    arrow.transform().SetPosition({2, 1, 5});
    arrow.transform().SetLocalScale({100, 100, 100});
    arrow.AddComponent<ArrowTween>();

    Advance(0.5f);
    EXPECT_LT(arrow.transform().position().y, 1.0f) << "the first half plays: it reads its start there";
    // At 1.0 s the dip of 0.7 s is over and the rise has begun, so from here both halves have read
    // their start values and the arrow may rest. The pose is taken now and must be exactly the
    // same 3 s later.
    Advance(0.5f);
    const Vector3 position = arrow.transform().position();
    const Quaternion rotation = arrow.transform().rotation();
    const Vector3 scale = arrow.transform().localScale();
    Advance(3.0f);
    EXPECT_EQ(arrow.transform().position(), position);
    EXPECT_EQ(arrow.transform().rotation(), rotation);
    EXPECT_EQ(arrow.transform().localScale(), scale);
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "resting, not gone";
}

TEST_F(DecorTest, DestroyedArrowStopsWhereItStands) {
    Entity& arrow = world.CreateEntity("arrow");
    ArrowTween& motion = arrow.AddComponent<ArrowTween>();
    Advance(0.25f);
    world.Destroy(motion);
    world.Step(FRAME);
    const float y = arrow.transform().position().y;
    // The arrow starts at y 0 and must have dipped by now; otherwise its standing still afterwards
    // would prove nothing.
    ASSERT_LT(y, 0.0f);
    Advance(1.0f);
    EXPECT_EQ(arrow.transform().position().y, y);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(DecorTest, RotatorTurnsAtAConstantRateForeverUntilItsComponentGoes) {
    Entity& propeller = world.CreateEntity("propeller");
    // A pointer, because the component is made inside the scope but its fields are set after the
    // scope has closed.
    RotateTween* created = nullptr;
    {
        World::BuildScope building(world);
        created = &propeller.AddComponent<RotateTween>();
    }
    RotateTween& spin = *created;
    spin.rotateDuration = 2.0f;
    spin.endRotate = {0, 0, 360};
    spin.ease = Ease::Linear;
    spin.loopType = LoopType::Restart;
    world.RunCreation(propeller);

    auto angle = [&] { return propeller.transform().localEulerAngles().z; };
    // The angle after the first frame is the reference, so the check measures the rate and does
    // not depend on where the first frame lands.
    world.Step(FRAME);
    const float first = angle();
    // Checked across several loops: each second adds 180 degrees, wrapping at 360.
    for (int second = 1; second <= 5; ++second) {
        Advance(1.0f);
        const float expected = std::fmod(first + 180.0f * static_cast<float>(second), 360.0f);
        // Brings the difference into -180 to 180 before comparing, so angles on both sides of the
        // wrap count as close: 0.01 against 359.99 gives -359.98, plus 540 is 180.02, less 180 is
        // 0.02.
        EXPECT_NEAR(std::fmod(angle() - expected + 540.0f, 360.0f) - 180.0f, 0.0f, 0.05f)
            << "after " << second << " s";
    }

    world.Destroy(spin);
    world.Step(FRAME);
    const Quaternion stopped = propeller.transform().localRotation();
    Advance(1.0f);
    EXPECT_EQ(propeller.transform().localRotation(), stopped) << "left at the angle it had reached";
}

TEST_F(DecorTest, InAWorldNothingDrawsOnlyASpinThatTurnsSomethingThatCollidesKeepsTurning) {
    struct Row {
        const char* name;
        bool drawn;
        bool colliderBeneath;
        bool turns;
    };
    for (const Row& row :
         {Row{"propeller, undrawn", false, false, false}, Row{"spinner arm, undrawn", false, true, true},
          Row{"propeller, drawn", true, false, true}}) {
        SCOPED_TRACE(row.name);
        World fresh{Options()};
        fresh.SetDrawn(row.drawn);
        Entity& arm = fresh.CreateEntity("arm");
        {
            World::BuildScope building(fresh);
            RotateTween& spin = arm.AddComponent<RotateTween>();
            spin.rotateDuration = 1.0f;
            spin.endRotate = {0, 0, 360};
            spin.ease = Ease::Linear;
            if (row.colliderBeneath) {
                // The collider is added below the arm before RunCreation(), so it is already there
                // when the spin starts.
                fresh.CreateEntity("bar", &arm).AddComponent<BoxCollider>();
            }
        }
        fresh.RunCreation(arm);
        for (int i = 0; i < 4; ++i) {
            fresh.Step(FRAME);
        }
        // Four frames let the spin get going, and the next four cover a quarter of its 1 s turn. A
        // sample a whole turn later would look like rest.
        const Quaternion before = arm.transform().localRotation();
        for (int i = 0; i < 4; ++i) {
            fresh.Step(FRAME);
        }
        EXPECT_EQ(arm.transform().localRotation() != before, row.turns);
    }
}

TEST_F(DecorTest, ASwitchedOffRotatorRestsAndComesBackAtTheAngleItWouldHaveReached) {
    // Played in turn, each in a world of its own (the tween functions reach the newest world).
    auto play = [](bool switchOff) {
        World fresh{Options()};
        Entity& drone = fresh.CreateEntity("drone");
        Entity& propeller = fresh.CreateEntity("propeller", &drone);
        {
            World::BuildScope building(fresh);
            RotateTween& spin = propeller.AddComponent<RotateTween>();
            spin.rotateDuration = 0.7f;
            spin.endRotate = {0, 0, 360};
            spin.ease = Ease::InOutSine;
        }
        fresh.RunCreation(drone);
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                fresh.Step(FRAME);
            }
        };
        std::vector<Quaternion> seen;
        frames(13);
        drone.SetActive(!switchOff);
        frames(1);
        seen.push_back(propeller.transform().localRotation());
        frames(29);
        seen.push_back(propeller.transform().localRotation());
        // Changes nothing in the run that stayed on. The sample right after it comes before any
        // frame, so the propeller has to catch up within SetActive() itself.
        drone.SetActive(true);
        seen.push_back(propeller.transform().localRotation());
        frames(5);
        seen.push_back(propeller.transform().localRotation());
        return seen;
    };
    const std::vector<Quaternion> always = play(false);
    const std::vector<Quaternion> switched = play(true);
    ASSERT_EQ(always.size(), 4u);
    EXPECT_EQ(switched[0], switched[1]) << "rests while switched off";
    // Shows that the angle does change between these two samples, so the equality above means rest
    // and not a chance match.
    EXPECT_NE(always[0], always[1]);
    EXPECT_EQ(switched[2], always[2]) << "back on, at once where it would have been";
    EXPECT_EQ(switched[3], always[3]);
}

TEST_F(DecorTest, RotatorOfNoDurationIsAContentFault) {
    const TypeInfo* type = TypeRegistry::Instance().FindComponent("RotateTween");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"rotateDuration", "endRotate", "loopType", "ease"}) {
        EXPECT_NE(type->FindField(field), nullptr) << field;
    }
    // Built without an entity or a world, since the check is handed just the component and a
    // string for its message.
    RotateTween still;
    still.rotateDuration = 0.0f;
    std::string error;
    ASSERT_TRUE(type->validate);
    EXPECT_FALSE(type->validate(&still, error));
    // The message has to name the field, so that whoever edits the content can find the value at
    // fault.
    EXPECT_NE(error.find("rotateDuration"), std::string::npos);
}

} // namespace
