/*
 * Runs UI tweens on one element that carries a rect, a canvas group and an image, then reads the
 * components back. The fixture builds that element in its world, the tests start tweens through
 * the static Tweens calls, and Advance moves time on so that values can be checked midway and at
 * the end. Killing and counting go by the address of the driven object.
 */
#include "TweenFixture.h"
#include "platform/render/Material.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

class UiTweenTest : public TweenTest {
protected:
    Entity& element = world.CreateEntity("element");
    RectTransform& rect = element.AddComponent<RectTransform>();
    CanvasGroup& group = element.AddComponent<CanvasGroup>();
    Image& image = element.AddComponent<Image>();
};

TEST_F(UiTweenTest, EachShortcutDrivesItsValueToTheEnd) {
    rect.SetAnchoredPosition({10, 20});
    image.SetColor(Color::white);
    group.SetAlpha(1);
    Tweens::Fade(group, 0, 0.5f).SetEase(Ease::Linear);
    Tweens::Fade(image, 0.25f, 0.5f).SetEase(Ease::Linear);
    Tweens::AnchorPosY(rect, 120, 0.5f).SetEase(Ease::Linear);
    // Half of the 0.5 duration under linear easing: the group's alpha, 1 to 0, stands at 0.5, the
    // image's, 1 to 0.25, at 0.625, and the height, 20 to 120, at 70.
    Advance(0.25f);
    EXPECT_NEAR(group.alpha(), 0.5f, 1e-5);
    EXPECT_NEAR(image.color().a, 0.625f, 1e-5);
    EXPECT_NEAR(rect.anchoredPosition().y, 70, 1e-3);
    EXPECT_NEAR(rect.anchoredPosition().x, 10, 1e-5) << "one axis only";
    // Runs on to 0.75, past the end, so the exact comparisons below also rule out overshoot.
    Advance(0.5f);
    EXPECT_EQ(group.alpha(), 0);
    EXPECT_EQ(image.color(), Color(1, 1, 1, 0.25f)) << "only the alpha fades";
    EXPECT_EQ(rect.anchoredPosition(), Vector2(10, 120));
}

TEST_F(UiTweenTest, KillAllFindsEachShortcutByTheObjectItDrives) {
    Tweens::Fade(group, 0, 1);
    Tweens::ColorTo(image, Color::red, 1);
    Tweens::AnchorPos(rect, {300, 300}, 1);
    Tweens::LocalMoveZ(element.transform(), 5, 1);
    Tweens::KillAll(&group);
    EXPECT_EQ(Tweens::CountOf(&group), 0);
    EXPECT_EQ(Tweens::CountOf(&image), 1);
    EXPECT_EQ(Tweens::CountOf(&element.transform()), 2) << "a rect and its transform are one target";
}

TEST_F(UiTweenTest, MaterialColourTweensItsNamedProperty) {
    Material material("paint");
    material.SetColor("_EmissionColor", Color::black);
    Tweens::MaterialColor(material, Color::white, 0.5f, "_EmissionColor").SetEase(Ease::Linear);
    Advance(0.5f);
    EXPECT_EQ(material.GetColor("_EmissionColor"), Color::white);
}

} // namespace
