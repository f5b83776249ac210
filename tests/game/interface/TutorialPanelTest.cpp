/*
 * Drives the tutorial hand and its instruction text through taps, drags and circles, and checks
 * where both end up on a 1080 x 1920 canvas. Points come in as canvas units, viewport fractions or
 * scene objects seen by the camera, and all end as positions on that canvas. Each start call
 * places the hand at once, and later frames animate it while the panel's alpha fades in.
 * EndTutorial fades it out again, and a new start takes over from whatever was running.
 */
#include "template/TutorialPanel.h"

#include "InterfaceFixture.h"
#include "core/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/CameraManager.h"
#include "template/UIManager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using TamberTemplate::CameraManager;
using TamberTemplate::UIManager;

namespace {

using DragDir = TutorialPanel::DragDir;

// Half of 1080 x 1920. Subtracting it turns a canvas point into the hand's anchored position.
const Vector2 CENTRE{540.0f, 960.0f};

// The tutorial panel on its own: transparent and active, the hand centred (anchored at the
// middle of the canvas), the 900 x 120 instruction 300 units below the centre, and a hub that has
// stored the canvas size.
class HandPanel : public InterfaceTest {
protected:
    HandPanel() {
        Entity& hubEntity = world->CreateEntity("Hub");
        // The hub entity stays inactive and the static instance is set by hand below, so the panel
        // finds a hub that has only its canvas size filled in. That size must match the fixture's
        // canvas, or the expected numbers no longer hold.
        hubEntity.SetActive(false);
        UIManager& hub = hubEntity.AddComponent<UIManager>();
        hub.canvasSize = {1080.0f, 1920.0f};
        UIManager::instance = &hub;

        panel = &AddPanel<TutorialPanel>("TutorialPanel");
        group = panel->group();
        // Starts transparent, so the first start call has a full fade-in to run.
        group->SetAlpha(0.0f);
        RectSpec handSpec;
        handSpec.sizeDelta = {180.0f, 180.0f};
        hand = &Element("Hand", handSpec, &panel->entity()).entity().AddComponent<Image>();
        RectSpec textSpec;
        textSpec.sizeDelta = {900.0f, 120.0f};
        textSpec.anchoredPosition = {0.0f, -300.0f};
        text = &Element("Instruction", textSpec, &panel->entity()).entity().AddComponent<Text>();
        panel->hand = hand;
        panel->instruction = text;
        // Runs the first frame once the hand and text are wired. The text's place at this point,
        // (0, -300), is the one the reset forms return to.
        Step();
    }

    // The hand in canvas points from the lower-left corner, whereas HandAnchored measures from the
    // canvas centre: (270, 480) here is (-270, -480) there.
    Vector2 HandAt() const {
        const Vector3 p = hand->transform().position();
        return {p.x, p.y};
    }
    Vector2 HandAnchored() const { return hand->rectTransform()->anchoredPosition(); }
    Vector2 TextAt() const {
        const Vector3 p = text->transform().position();
        return {p.x, p.y};
    }

    TutorialPanel* panel = nullptr;
    CanvasGroup* group = nullptr;
    Image* hand = nullptr;
    Text* text = nullptr;
};

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(HandPanel, TheTextStaysInsideTheCanvasAndClearOfItsBottom) {
    // Text 900 x 120 on a 1080 x 1920 canvas: its centre lies within x 450..630, y 260..1860.
    struct Case {
        Vector2 at;
        Vector2 placed;
    };
    // Half the text's width gives 450 and 1080 - 450 = 630. Vertically, half its height plus a
    // margin of 200 gives 260 at the bottom, while the top has no margin: 1920 - 60 = 1860.
    const Case cases[] = {
        {{-5000.0f, -5000.0f}, {450.0f, 260.0f}}, {{5000.0f, 5000.0f}, {630.0f, 1860.0f}},
        {{540.0f, 100.0f}, {540.0f, 260.0f}},     {{-5000.0f, 1000.0f}, {450.0f, 1000.0f}},
        {{500.0f, 1000.0f}, {500.0f, 1000.0f}},
    };
    // The tutorial is not ended between cases, so each start must also replace the one before it.
    for (const Case& c : cases) {
        panel->StartTutorialTap(c.at, Vector2::zero, Vector2::zero, "tap here");
        ExpectNear(TextAt(), c.placed,
                   "text asked at " + std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    }
}

TEST_F(HandPanel, ViewportOffsetsScaleOnlyFractionsInsideTheUnitSquare) {
    struct Case {
        Vector2 textOffset;
        Vector2 placed;
    };
    // A fraction is multiplied by the canvas size, 0.1 * 1920 = 192, and only if both components
    // lie strictly between -1 and 1. All the results fall within the text's allowed range, so
    // clamping does not hide a wrong offset.
    const Case cases[] = {
        {{0.0f, 0.1f}, {540.0f, 960.0f + 192.0f}}, // a fraction of the canvas
        {{0.0f, 300.0f}, {540.0f, 1260.0f}},       // canvas units
        {{0.5f, 2.0f}, {540.5f, 962.0f}},          // one component outside (-1, 1): units
        {{-1.0f, 0.0f}, {539.0f, 960.0f}},         // the bounds themselves are units
    };
    for (const Case& c : cases) {
        panel->StartTutorialTapViewport({0.5f, 0.5f}, Vector2::zero, c.textOffset, "tap");
        ExpectNear(TextAt(), c.placed,
                   "offset " + std::to_string(c.textOffset.x) + ", " + std::to_string(c.textOffset.y));
        ExpectNear(HandAt(), CENTRE, "the hand taps the point itself");
    }
}

TEST_F(HandPanel, TheInstructionIsAlwaysUpperCasedAndResetFormsPutItBack) {
    // Puts the text at y 1500 first, so that its return to the resting place is visible.
    panel->StartTutorialTap({540.0f, 1500.0f}, Vector2::zero, Vector2::zero, "Tap the Drone!");
    EXPECT_EQ(text->text(), "TAP THE DRONE!");
    panel->StartTutorialTapViewport({0.5f, 0.5f}, "hold & swipe");
    EXPECT_EQ(text->text(), "HOLD & SWIPE");
    ExpectNear(text->rectTransform()->anchoredPosition(), {0.0f, -300.0f}, "back at the scene's place");
}

TEST_F(HandPanel, EndTutorialWithoutForceWaitsForTheFadeIn) {
    panel->StartTutorialTapViewport({0.5f, 0.5f}, "tap");
    // Halfway through the 0.5 s fade-in, where an end without force is refused and returns false.
    Advance(0.25f);
    EXPECT_FALSE(panel->EndTutorial(false));
    Advance(0.25f);
    EXPECT_EQ(group->alpha(), 1.0f) << "the refused end changed nothing";
    EXPECT_TRUE(panel->EndTutorial(false));
    Advance(0.5f);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_TRUE(panel->entity().activeSelf()) << "the panel's own fades never switch it off";

    panel->StartTutorialTapViewport({0.5f, 0.5f}, "tap");
    // One frame in, the fade-in has barely begun, so only the forced end can succeed here.
    Step();
    EXPECT_TRUE(panel->EndTutorial(true));
    Advance(0.5f);
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(HandPanel, TheTapPulsesTheHandBetweenHalfAndFullAlpha) {
    panel->StartTutorialTapViewport({0.25f, 0.75f}, "tap");
    // 0.25 * 1080 = 270 and 0.75 * 1920 = 1440. No frame has run yet, so the start call itself
    // sets the place, the colour and the scale.
    ExpectNear(HandAt(), {270.0f, 1440.0f}, "at the viewport point on the canvas");
    EXPECT_EQ(hand->color(), (Color{1.0f, 1.0f, 1.0f, 0.5f}));
    EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.3f);
    Advance(0.5f);
    EXPECT_EQ(hand->color(), Color::white);
    EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.0f);
    // The second half of the pulse, back to the enlarged, half-transparent state it began with.
    Advance(0.5f);
    EXPECT_FLOAT_EQ(hand->color().a, 0.5f);
    EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.3f);
}

TEST_F(HandPanel, ADirectionDragGoesFromThePivotToItsEndAndBack) {
    // Pivot at a quarter of the canvas: anchored (-270, -480), as the hand is anchored centrally.
    const Vector2 p{-270.0f, -480.0f};
    struct Case {
        DragDir dir;
        float power;
        Vector2 end;
    };
    // The power is a fraction of the canvas along the drag's axis: right 0.5 * 1080 = 540, up 0.25
    // * 1920 = 480. An unknown direction ends at the canvas centre, and a power of 0 leaves the
    // hand on its pivot.
    const Case cases[] = {
        {DragDir::Right, 0.5f, p + Vector2(540.0f, 0.0f)}, {DragDir::Up, 0.25f, p + Vector2(0.0f, 480.0f)},
        {DragDir::Left, 0.1f, p - Vector2(108.0f, 0.0f)},  {DragDir::Down, 0.1f, p - Vector2(0.0f, 192.0f)},
        {static_cast<DragDir>(7), 0.5f, Vector2::zero},    {DragDir::Right, 0.0f, p},
    };
    for (const Case& c : cases) {
        const std::string what =
            "direction " + std::to_string(static_cast<int>(c.dir)) + " power " + std::to_string(c.power);
        panel->StartTutorialDragViewport({0.25f, 0.25f}, c.dir, "drag", c.power);
        ExpectNear(HandAnchored(), p, what + ": starts at the pivot");
        // Half of a loop: in 1.5 s the hand has appeared, pressed and reached the end. The next
        // 1.5 s bring it back.
        Advance(1.5f);
        ExpectNear(HandAnchored(), c.end, what + ": pressed and dragged");
        EXPECT_FLOAT_EQ(hand->color().a, 1.0f);
        Advance(1.5f);
        ExpectNear(HandAnchored(), p, what + ": back at the pivot, one loop done");
    }
}

TEST_F(HandPanel, ANewStartReplacesARunningDragForGood) {
    // A horizontal drag at a tenth of the height, so if it survived the second start it would pull
    // the hand's x away from 0.
    panel->StartTutorialDragViewport({0.1f, 0.1f}, {0.9f, 0.1f}, "drag");
    Advance(1.0f);
    panel->StartTutorialDragViewport({0.5f, 0.2f}, {0.5f, 0.8f}, "again");
    // 0.2 * 1920 = 384, which is -576 from the centre; the second point lies as far above it, at
    // +576.
    const Vector2 p1 = Vector2(540.0f, 384.0f) - CENTRE;
    const Vector2 p2 = Vector2(540.0f, 1536.0f) - CENTRE;
    ExpectNear(HandAnchored(), p1, "the hand jumps to the new start");
    float highest = p1.y;
    float faintest = 1.0f;
    // 70 frames make 4.375 s, a little more than two loops, so the jump back to the start is
    // covered as well.
    for (int frame = 0; frame < 70; ++frame) { // two loops of 2.1 s
        Step();
        EXPECT_NEAR(HandAnchored().x, 0.0f, 1e-3f) << "only the new, vertical drag moves the hand";
        highest = std::max(highest, HandAnchored().y);
        faintest = std::min(faintest, hand->color().a);
    }
    EXPECT_NEAR(highest, p2.y, 1e-3f) << "it drags all the way to the second point";
    // Not compared with exactly 0, because the alpha is only sampled once per frame and the lowest
    // point can fall between two samples.
    EXPECT_LT(faintest, 0.05f) << "and vanishes before it jumps back";
}

TEST_F(HandPanel, TheCircleTurnsOnRealTimeAroundTheCanvasCentre) {
    // At half speed, a circle on scaled time would only reach 45 degrees after a second, near
    // (141, 141) from the centre instead of (0, 200).
    Time::SetTimeScale(0.5f);
    Step();
    panel->StartTutorialCircle(nullptr, "swerve", 90.0f, true);
    ExpectNear(HandAt(), CENTRE + Vector2(200.0f, 0.0f), "the first step is 200 units right of the centre");
    EXPECT_EQ(hand->color(), Color::white);
    Advance(1.0f);
    ExpectNear(HandAt(), CENTRE + Vector2(0.0f, 200.0f), "a quarter turn in a second of real time");
    // Three more seconds complete the 360 degrees. The tolerance is wider because small rounding
    // errors add up over 64 frames.
    Advance(3.0f);
    ExpectNear(HandAt(), CENTRE + Vector2(200.0f, 0.0f), "and round again", 1e-2f);
}

TEST_F(HandPanel, TheCircleKeepsTurningThroughTheFadeOutAndStopsOnceNothingSeesIt) {
    panel->StartTutorialCircle(nullptr, "swerve", 90.0f, true);
    Advance(1.0f);
    ASSERT_TRUE(panel->EndTutorial(false));
    Vector2 before = HandAt();
    Advance(0.25f);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_NE(HandAt(), before) << "still turning while it fades";
    // Rounds to 5 frames, so with the 4 before it 0.5625 s have passed and the 0.5 s fade is over.
    Advance(0.3f);
    EXPECT_EQ(group->alpha(), 0.0f);
    before = HandAt();
    Advance(1.0f);
    EXPECT_EQ(HandAt(), before) << "faded out, the circle has stopped";

    panel->StartTutorialCircle(nullptr, "again", 90.0f, true);
    // The angle starts again from zero, not from where the stopped circle left the hand.
    ExpectNear(HandAt(), CENTRE + Vector2(200.0f, 0.0f), "a new circle starts from its first step");
    Advance(1.0f);
    ExpectNear(HandAt(), CENTRE + Vector2(0.0f, 200.0f), "and turns as before");
}

TEST_F(HandPanel, TheCircleAroundATargetAndItsTextOffset) {
    RectTransform& target = Element("Target", At({300.0f, 1400.0f}));
    // With a target the offset is added to its position: 1400 - 200 = 1200. The x of 300 is then
    // clamped to 450.
    panel->StartTutorialCircle({0.0f, -200.0f}, &target, "around", 45.0f);
    ExpectNear(HandAt(), {500.0f, 1400.0f}, "200 units right of the target");
    ExpectNear(TextAt(), {450.0f, 1200.0f}, "below the target, kept inside the canvas");
    // Here (700, 700) is a canvas point by itself, and its x is clamped to 630.
    panel->StartTutorialCircle({700.0f, 700.0f}, nullptr, "free", 45.0f);
    ExpectNear(TextAt(), {630.0f, 700.0f}, "without a target the offset is the text's place");
}

TEST_F(HandPanel, AStartSwitchesBackOnAPanelAOneShotTutorialSwitchedOff) {
    // The fade inherited from Panel switches the entity off at its end, unlike EndTutorial, so the
    // next start has to switch it on again.
    panel->ActiveSmooth(false, 0.5f, nullptr);
    Advance(0.5f);
    ASSERT_FALSE(panel->entity().activeSelf());
    panel->CloseHand();
    panel->StartTutorialCircle(nullptr, "swerve", 90.0f, true);
    EXPECT_TRUE(panel->entity().activeSelf());
    EXPECT_TRUE(hand->entity().activeSelf()) << "a start switches the hand on";
    const Vector2 before = HandAt();
    Advance(0.5f);
    EXPECT_EQ(group->alpha(), 1.0f);
    // Half a second at 90 degrees per second is 45 degrees, about 153 units in a straight line on
    // a circle of radius 200.
    EXPECT_GT(Vector2::Distance(HandAt(), before), 100.0f) << "the circle runs on the panel";
}

TEST_F(HandPanel, SceneObjectsArePlacedThroughTheFollowCamera) {
    Entity& camEntity = world->CreateEntity("Camera");
    Camera& cam = camEntity.AddComponent<Camera>();
    camEntity.AddComponent<CameraManager>();
    // Stops the test early if the manager has not picked up the camera beside it, since the
    // placements below depend on it.
    ASSERT_EQ(CameraManager::instance->cam.Get(), &cam);
    Transform& ahead = world->CreateEntity("Drone").transform();
    ahead.SetPosition({0.0f, 0.0f, 10.0f});
    Transform& right = world->CreateEntity("Gate").transform();
    // Half the visible width at distance 10, for a vertical view angle of 60 degrees.
    const float halfWidth = 10.0f * std::tan(30.0f * Mathf::Deg2Rad) * cam.aspect();
    // Half of that width to the right is viewport x 0.75, so canvas x 810, which is 270 from the
    // centre.
    right.SetPosition({halfWidth * 0.5f, 0.0f, 10.0f}); // three quarters across the screen

    panel->StartTutorialTap(ahead, "tap");
    ExpectNear(HandAt(), CENTRE, "straight ahead is the canvas centre", 0.05f);
    panel->StartTutorialDrag(ahead, right, "drag");
    ExpectNear(HandAnchored(), Vector2::zero, "the drag starts over the first object", 0.05f);
    Advance(1.5f);
    ExpectNear(HandAnchored(), {270.0f, 0.0f}, "and ends over the second", 0.05f);
    // The object supplies only the starting point; the length is again a share of the canvas, 0.25
    // * 1920 = 480.
    panel->StartTutorialDrag(ahead, DragDir::Up, "up", 0.25f);
    Advance(1.5f);
    ExpectNear(HandAnchored(), {0.0f, 480.0f}, "a direction drag from its screen point", 0.05f);
}

} // namespace
