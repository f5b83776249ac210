/*
 * Checks that BlinkText pulses either the alpha or the size of a text and leaves the other alone,
 * and that the template's touch-catching graphic is the engine's own type. A pulse runs one second
 * out and one second back: alpha from 1 to 0.3, or scale from 1 to 1.2.
 */
#include "template/BlinkText.h"

#include "InterfaceFixture.h"
#include "platform/ui/NonDrawingGraphic.h"
#include "platform/ui/Text.h"
#include "template/NonDrawingGraphic.h"

#include <gtest/gtest.h>
#include <type_traits>

using TamberTemplate::BlinkText;

namespace {

class Blink : public InterfaceTest {
protected:
    Text& AddText(bool fadeOut) {
        RectSpec desc;
        // Starts in a corner, so the test of the growing text can tell that BlinkText moved the
        // pivot to the centre.
        desc.pivot = {0.0f, 0.0f};
        Entity& e = Element("Label", desc).entity();
        Text& text = e.AddComponent<Text>();
        e.AddComponent<BlinkText>().fadeOut = fadeOut;
        return text;
    }
};

TEST_F(Blink, AFadingTextPulsesInAlphaOnly) {
    Text& text = AddText(true);
    for (float seconds : {0.5f, 0.5f, 0.5f, 0.5f}) {
        Advance(seconds);
        EXPECT_EQ(text.transform().localScale(), Vector3::one);
    }
    // Two seconds in: down to 0.3 and back up to where it started.
    EXPECT_NEAR(text.color().a, 1.0f, 1e-5f);
    Advance(1.0f);
    EXPECT_NEAR(text.color().a, 0.3f, 1e-5f);
}

TEST_F(Blink, AGrowingTextPulsesInSizeAboutItsCentreOnly) {
    Text& text = AddText(false);
    Step();
    EXPECT_EQ(text.rectTransform()->pivot(), Vector2(0.5f, 0.5f));
    // One frame has already passed, so this lands on the one-second peak.
    Advance(1.0f - FRAME);
    EXPECT_NEAR(text.transform().localScale().x, 1.2f, 1e-5f);
    EXPECT_EQ(text.color().a, 1.0f);
    Advance(1.0f);
    EXPECT_NEAR(text.transform().localScale().y, 1.0f, 1e-5f);
    EXPECT_EQ(text.color().a, 1.0f);
}

TEST_F(Blink, APulseRestsWhileSwitchedOffAndComesBackWhereItWouldHaveBeen) {
    for (bool fadeOut : {true, false}) {
        SCOPED_TRACE(fadeOut ? "alpha" : "size");
        Text& shown = AddText(fadeOut);
        Text& hidden = AddText(fadeOut);
        auto pulse = [fadeOut](const Text& t) {
            return fadeOut ? t.color().a : t.transform().localScale().x;
        };
        Advance(0.4f);
        hidden.entity().SetActive(false);
        const float restedAt = pulse(hidden);
        Advance(1.3f);
        EXPECT_EQ(pulse(hidden), restedAt) << "nothing sees it, so it rests";
        // The shown text is now at 0.4 + 1.3 = 1.7 s. The hidden one must match it as soon as it
        // is switched on, before a step runs, so its phase follows elapsed time and not the frames
        // it was active for.
        hidden.entity().SetActive(true);
        EXPECT_EQ(pulse(hidden), pulse(shown));
        Advance(0.5f);
        EXPECT_EQ(pulse(hidden), pulse(shown));
        // At 2.2 s the pulse is 0.2 s into its second round, so it differs from the value at 0.4 s
        // where it rested.
        EXPECT_NE(pulse(hidden), restedAt);
    }
}

static_assert(std::is_same_v<TamberTemplate::NonDrawingGraphic, ::NonDrawingGraphic>,
              "the template's touch catcher is the engine's");

TEST_F(Blink, TheTouchCatcherDrawsNothingAndStillTakesThePointer) {
    RectTransform& rect = Element("Input", Stretch());
    TamberTemplate::NonDrawingGraphic& catcher =
        rect.entity().AddComponent<TamberTemplate::NonDrawingGraphic>();
    EXPECT_FALSE(catcher.drawsGeometry());
    EXPECT_TRUE(catcher.raycastTarget());
    EXPECT_TRUE(catcher.HitTest({540.0f, 960.0f}));
}

} // namespace
