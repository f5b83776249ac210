/*
 * Checks the battery gauge on copies of the scene's own panel: how many bars a charge lights,
 * their colour, the blink of the last bar and the slide in and out. UpdateBattery turns the charge
 * into a count of five bars, rounding halves to the even number, and switches bars off from the
 * first one on, so index 4 is the last to shine. Steadily lit bars share one blend between END and
 * START, taken from the rounded count and not from the raw charge. Blink and slide run on world
 * time, so those tests step the world between calls.
 */
#include "template/BatteryPanel.h"

#include "InterfaceFixture.h"
#include "core/HSBColor.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The colours the example scene gives its battery bar ("#3DDC84" full, "#E53935" empty).
constexpr Color START{61 / 255.0f, 220 / 255.0f, 132 / 255.0f, 1.0f};
constexpr Color END{229 / 255.0f, 57 / 255.0f, 53 / 255.0f, 1.0f};
// What the last bar turns to in its dark phase: black with zero alpha, not the empty colour faded
// out. ExpectColor would tell the two apart, as it compares each channel.
constexpr Color TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};

// Copies of the example scene's battery bar (five bars, resting at world X -150) placed on the
// canvas itself, so each starts fresh and shown.
class Battery : public UiSceneTest {
protected:
    struct Gauge {
        BatteryPanel* panel;
        std::vector<Image*> bars;
    };

    Battery() { Open(); }

    Gauge Build() {
        Entity* copy = world->Instantiate(Find("Canvas/GamePanel/BatteryPanel"), &Find("Canvas").transform());
        EXPECT_NE(copy, nullptr);
        Gauge gauge{copy->GetComponent<BatteryPanel>(), {}};
        Transform* bars = copy->transform().Find("Bars");
        for (int i = 0; i < bars->childCount(); ++i) {
            Image* bar = bars->GetChild(i)->entity().GetComponent<Image>();
            // Grey is neither end of the scale, so a bar found in START after the step below must
            // have been painted by the panel itself.
            bar->SetColor(Color::gray);
            gauge.bars.push_back(bar);
        }
        world->Step(FRAME);
        return gauge;
    }
    void Step() { world->Step(FRAME); }

    static std::vector<bool> Lit(const Gauge& gauge) {
        std::vector<bool> lit;
        for (Image* bar : gauge.bars) {
            lit.push_back(bar->entity().activeSelf());
        }
        return lit;
    }
    // Mixes in hue, saturation and brightness, so colours in between differ from a plain RGB mix.
    // At t = 0 it gives END and at t = 1 START; two bars of five give t = 0.4.
    static Color Blend(float t) {
        return HSBColor::ToColor(HSBColor::Lerp(HSBColor::FromColor(END), HSBColor::FromColor(START), t));
    }
};

// The tolerance absorbs rounding on the way through HSB and is still far finer than one 8-bit
// colour step, 1 / 255 = 0.0039.
void ExpectColor(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

TEST_F(Battery, BarsForAChargeLevel) {
    struct Case {
        float percent;
        std::vector<bool> lit;
        // The colour of the lit bars after one update; the last bar blinks off first at a <= 1.
        Color color;
    };
    // The count is five times the charge, rounded: 0.25 gives 1.25 and so one bar, which is where
    // blinking starts, and the first update makes it transparent. Zero and below would leave no
    // bar, but the last one stays switched on to blink.
    const Case cases[] = {
        {1.0f, {true, true, true, true, true}, Blend(1.0f)},
        {0.5f, {false, false, false, true, true}, Blend(0.4f)}, // 2.5 bars round to the even 2
        {0.7f, {false, true, true, true, true}, Blend(0.8f)},   // 3.5 rounds to 4
        {0.25f, {false, false, false, false, true}, TRANSPARENT},
        {0.0f, {false, false, false, false, true}, TRANSPARENT},
        {-0.01f, {false, false, false, false, true}, TRANSPARENT},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, because bars once switched off do not come back when the charge
        // rises.
        Gauge gauge = Build();
        ASSERT_EQ(gauge.bars.size(), 5u);
        for (Image* bar : gauge.bars) {
            ExpectColor(bar->color(), START, "before any update, every bar is in the full colour");
        }
        gauge.panel->UpdateBattery(c.percent);
        EXPECT_EQ(Lit(gauge), c.lit) << "at " << c.percent;
        for (Image* bar : gauge.bars) {
            if (bar->entity().activeSelf()) {
                ExpectColor(bar->color(), c.color, "lit bar at " + std::to_string(c.percent));
            }
        }
    }
}

TEST_F(Battery, BarsSwitchedOffStayOffWhenTheChargeRisesAgain) {
    Gauge gauge = Build();
    gauge.panel->UpdateBattery(0.5f);
    // The charge of 0.5 left bars 3 and 4. The full charge brings none back, yet those two turn to
    // START, so the colour follows the new count of five and not the number of bars on show.
    gauge.panel->UpdateBattery(1.0f);
    EXPECT_EQ(Lit(gauge), (std::vector<bool>{false, false, false, true, true}));
    ExpectColor(gauge.bars[4]->color(), START, "the lit bars take the colour of the new charge");
}

TEST_F(Battery, ADrainingChargeTakesTheBlendOfEachLitCountItPasses) {
    // One gauge drained frame by frame: the lit bars must take the blend of the count lit at
    // every update, to the bit, however many updates left that count as it was.
    Gauge gauge = Build();
    // Stops at 0.35, where 1.75 still rounds to two bars, so the drain stays clear of the blinking
    // that begins at one.
    for (float percent = 1.0f; percent >= 0.35f; percent -= 0.01f) {
        gauge.panel->UpdateBattery(percent);
        // Under the default rounding mode nearbyint takes halves to the even number, as the panel
        // does. A charge near 0.8 gives 4, so bars 1 to 4 are checked against Blend(0.8).
        const int lit = static_cast<int>(std::nearbyint(percent * 5.0f));
        const Color expected = Blend(static_cast<float>(lit) / 5.0f);
        for (int i = 5 - lit; i < 5; ++i) {
            const Color c = gauge.bars[static_cast<size_t>(i)]->color();
            ASSERT_TRUE(c.r == expected.r && c.g == expected.g && c.b == expected.b && c.a == expected.a)
                << "bar " << i << " at " << percent << " with " << lit << " lit";
        }
    }
}

TEST_F(Battery, TheLastBarBlinksEveryBlinkPeriodFromTheFirstFrameAtOneBarOrLess) {
    Gauge gauge = Build();
    gauge.panel->UpdateBattery(0.4f); // 2 bars: steady
    ExpectColor(gauge.bars[4]->color(), Blend(0.4f), "two bars still shine steadily");

    std::vector<float> toggles;
    Color last = gauge.bars[4]->color();
    for (int frame = 0; frame < 60; ++frame) {
        world->Step(1.0f / 60.0f);
        // A charge of 0.1 is half a bar, which rounds to none, so the last bar is left alone to
        // blink.
        gauge.panel->UpdateBattery(0.1f);
        const Color now = gauge.bars[4]->color();
        if (!(now == last)) {
            toggles.push_back(static_cast<float>(frame) / 60.0f);
            // The first change leaves the steady two-bar colour, whose alpha is 1, so it has to go
            // to transparent; from there END and transparent take turns.
            ExpectColor(now, last.a < 0.5f ? END : TRANSPARENT,
                        "a toggle swaps transparent and the empty colour");
        }
        last = now;
    }
    ASSERT_GE(toggles.size(), 4u);
    EXPECT_EQ(toggles.front(), 0.0f) << "the first toggle comes at once";
    for (size_t i = 1; i < toggles.size(); ++i) {
        // A toggle can only fall on a frame, so a gap may miss the period by up to one frame of
        // 1/60 s.
        EXPECT_NEAR(toggles[i] - toggles[i - 1], BatteryPanel::BLINK, 1.0f / 60.0f + 1e-4f);
    }
}

TEST_F(Battery, SlidesToItsShownPlaceAndBackFromWhereverItIs) {
    Gauge gauge = Build();
    Transform& t = gauge.panel->transform();
    gauge.panel->SetPanelStatus(false);
    EXPECT_EQ(Tweens::CountOf(&t), 0) << "already hidden";
    gauge.panel->SetPanelStatus(true);
    gauge.panel->SetPanelStatus(true);
    EXPECT_EQ(Tweens::CountOf(&t), 1) << "a second show does not start another slide";
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 150.0f);

    gauge.panel->SetPanelStatus(false);
    Advance(0.125f);
    gauge.panel->SetPanelStatus(true);
    // Read after the turn is asked for and before a frame passes, to show that the slide goes on
    // from the place it had reached instead of jumping to either end, -150 or 150.
    const float stoppedAt = t.position().x;
    EXPECT_LT(stoppedAt, 150.0f);
    EXPECT_GT(stoppedAt, -150.0f);
    Step();
    EXPECT_GT(t.position().x, stoppedAt) << "it turns back at once";
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, 150.0f);
    gauge.panel->SetPanelStatus(false);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.position().x, -150.0f);
}

} // namespace
