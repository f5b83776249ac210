/*
 * Checks how a panel shows, hides and fades, by reading its CanvasGroup alpha and its entity's
 * active flag between frames of 1/16 s. The interface fixture's world drives time, so a fade of
 * 0.5 s takes 8 frames and Advance(0.25f) lands halfway. Recorded callbacks show which of two
 * competing fades reached its end.
 */
#include "template/Panel.h"

#include "InterfaceFixture.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class PlainPanel : public Panel {};

class PanelFade : public InterfaceTest {
protected:
    // These initialisers run after the base constructor, which creates the world AddPanel needs.
    // The panel must be declared before the group, because the group is read from it.
    PlainPanel& panel = AddPanel<PlainPanel>("Panel");
    CanvasGroup& group = *panel.group();
    std::vector<std::string> calls;

    // Appends the name when the fade it was given to completes, so the list holds the finished
    // fades in order.
    Callback Record(const std::string& what) {
        return Callback::Bind(&panel, [this, what] { calls.push_back(what); });
    }
    bool active() const { return panel.entity().activeSelf(); }
};

TEST_F(PanelFade, ActiveJumpsStraightToShownOrHidden) {
    panel.Active(false);
    EXPECT_FALSE(active());
    EXPECT_EQ(group.alpha(), 0.0f);
    panel.Active(true);
    EXPECT_TRUE(active());
    EXPECT_EQ(group.alpha(), 1.0f);
}

TEST_F(PanelFade, FadeOutRunsToZeroThenDeactivatesBeforeItsCallback) {
    // Starts true, so the last check also fails if the callback never runs.
    bool activeInCallback = true;
    panel.ActiveSmooth(false, 0.5f, Callback::Bind(&panel, [&] { activeInCallback = active(); }));
    Advance(0.25f);
    EXPECT_TRUE(active()) << "the object stays on while it fades";
    EXPECT_GT(group.alpha(), 0.0f);
    EXPECT_LT(group.alpha(), 1.0f);
    Advance(0.25f);
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(active());
    EXPECT_FALSE(activeInCallback);
}

TEST_F(PanelFade, FadingInDuringAFadeOutStopsItWhereItIsAndItsEndNeverRuns) {
    panel.ActiveSmooth(false, 0.5f, Record("out"));
    Advance(0.25f);
    const float reached = group.alpha();
    panel.ActiveSmooth(true, 0.5f, Record("in"));
    EXPECT_EQ(group.alpha(), reached) << "the fade-in starts from the alpha the fade-out reached";
    Step();
    EXPECT_GT(group.alpha(), reached);
    // Far longer than either fade, so a surviving fade-out would have had time to add "out" and
    // switch the panel off.
    Advance(1.0f);
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(active());
    EXPECT_EQ(calls, std::vector<std::string>{"in"});
}

TEST_F(PanelFade, FadingOutDuringAFadeInFadesFromThereToZeroAndDeactivates) {
    panel.Active(false);
    panel.ActiveSmooth(true, 0.5f, Record("in"));
    EXPECT_TRUE(active()) << "a fade-in switches the object on at once";
    Advance(0.25f);
    const float reached = group.alpha();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    panel.ActiveSmooth(false, 0.5f, Record("out"));
    Step();
    EXPECT_LT(group.alpha(), reached);
    Advance(1.0f);
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(active());
    EXPECT_EQ(calls, std::vector<std::string>{"out"});
}

TEST_F(PanelFade, WithoutACallbackAFadeOutStillDeactivates) {
    panel.ActiveSmooth(false, 0.5f, nullptr);
    Advance(0.5f);
    EXPECT_FALSE(active());
    panel.ActiveSmooth(true, 0.5f, nullptr);
    Advance(0.5f);
    EXPECT_TRUE(active());
    EXPECT_EQ(group.alpha(), 1.0f);
}

TEST_F(PanelFade, SmoothFadeMovesOnlyTheAlphaAndCancelsARunningFade) {
    panel.Active(false);
    panel.SmoothFade(1.0f, 0.5f);
    Advance(0.5f);
    EXPECT_EQ(group.alpha(), 1.0f);
    EXPECT_FALSE(active()) << "a hidden panel is not shown by SmoothFade";

    panel.Active(true);
    panel.ActiveSmooth(false, 0.5f, Record("out"));
    Advance(0.25f);
    // The target is again 0, so the alpha ends as the fade-out would have left it; only the active
    // flag and the empty list tell the two apart.
    panel.SmoothFade(0.0f, 0.5f);
    Advance(1.0f);
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_TRUE(active()) << "the interrupted fade-out's deactivation never ran";
    EXPECT_TRUE(calls.empty());
}

TEST_F(PanelFade, VisibleOnlyAtFullAlpha) {
    group.SetAlpha(0.99f);
    EXPECT_FALSE(panel.IsVisible());
    group.SetAlpha(1.0f);
    EXPECT_TRUE(panel.IsVisible());
    // Fading in from full alpha must not dip first, so the panel counts as visible straight after
    // the call.
    panel.ActiveSmooth(true, 0.5f, nullptr);
    EXPECT_TRUE(panel.IsVisible());
    panel.SmoothFade(0.0f, 0.5f);
    Step();
    EXPECT_FALSE(panel.IsVisible());
}

TEST_F(PanelFade, APanelWithoutACanvasGroupIsReportedAndLeftAlone) {
    // Built with Element rather than AddPanel, which would have added a CanvasGroup.
    Entity& bare = Element("Bare", Stretch()).entity();
    PlainPanel& broken = bare.AddComponent<PlainPanel>();
    LogCapture log;
    broken.ActiveSmooth(false, 0.5f, nullptr);
    Advance(0.5f);
    EXPECT_TRUE(bare.activeSelf());
    EXPECT_FALSE(broken.IsVisible());
    EXPECT_TRUE(log.Contains("panel \"Bare\" has no CanvasGroup"));
}

} // namespace
