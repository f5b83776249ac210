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
    Advance(1.0f - FRAME);
    EXPECT_NEAR(text.transform().localScale().x, 1.2f, 1e-5f);
    EXPECT_EQ(text.color().a, 1.0f);
    Advance(1.0f);
    EXPECT_NEAR(text.transform().localScale().y, 1.0f, 1e-5f);
    EXPECT_EQ(text.color().a, 1.0f);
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
