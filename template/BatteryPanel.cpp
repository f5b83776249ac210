/*
 * Drives the battery gauge: SetPanelStatus slides the panel in or out, and UpdateBattery turns a
 * charge into a count of lit bars, then switches off, colours or blinks their images. The blink
 * timer advances only inside UpdateBattery, so blinking needs a call every frame. LitColor caches
 * the blended colour between calls.
 */
#include "template/BatteryPanel.h"

#include "core/HSBColor.h"
#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <cstring>
#include <vector>

void BatteryPanel::OnStart() {
    if (!barParent) {
        Log::Error("BatteryPanel on \"" + name() + "\" has no barParent");
        return;
    }
    for (Image* image : barParent->entity().GetComponentsInChildren<Image>(false)) {
        image->SetColor(startColor);
    }
    // Room for every image of the bar, so updating it allocates nothing.
    barParent->entity().GetComponentsInChildren<Image>(true, images_);
}

void BatteryPanel::SetPanelStatus(bool status) {
    // A repeated status leaves a running slide alone. The panel counts as hidden at first, so an
    // initial false moves nothing.
    if (status == visibility) {
        return;
    }
    Tweens::KillAll(&transform(), false);
    // 150 units of the layout, which the canvas scales to the screen.
    const float x = (status ? 150.0f : -150.0f) * Canvas::ScaleFactorOf(transform());
    Tweens::MoveX(transform(), x, 0.5f).SetEase(Ease::OutQuart);
    visibility = status;
}

void BatteryPanel::UpdateBattery(float percent) {
    if (!barParent) {
        Log::Error("BatteryPanel on \"" + name() + "\" has no barParent");
        return;
    }
    const int n = barParent->childCount();
    if (n == 0) {
        return;
    }
    // `percent` is a fraction, 1 lighting every bar. With n = 5 and 0.6, a is 3 and bars 2 to 4
    // stay lit; at 0 the test below still keeps bar 4.
    const int a = Mathf::RoundToInt(percent / (1.0f / static_cast<float>(n)));

    std::vector<Image*>& images = images_;
    // Inactive images are gathered too: without the bars already switched off, the indices would
    // no longer match the bar positions.
    barParent->entity().GetComponentsInChildren<Image>(true, images);
    for (size_t index = 0; index < images.size(); ++index) {
        Image* image = images[index];
        const int i = static_cast<int>(index);
        const bool lit = i >= n - a || i == n - 1;
        if (!lit) {
            if (image->entity().activeSelf()) {
                image->entity().SetActive(false);
            }
            continue;
        }
        if (a >= 2) {
            image->SetColor(LitColor(a, n));
            continue;
        }
        // With one image per bar, just the last bar gets here, so the shared timer runs down once
        // per call. It starts at zero, so the first low-charge update toggles at once.
        blinkTimer -= Time::deltaTime();
        if (blinkTimer > 0.0f) {
            continue;
        }
        blinkTimer = BLINK;
        // The image's own alpha serves as the blink state, so endColor needs an alpha of at least
        // 0.5 for the bar to alternate.
        image->SetColor(image->color().a < 0.5f ? endColor : Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

Color BatteryPanel::LitColor(int lit, int bars) {
    // Compared as bytes, so a colour that only changed the sign of a zero is worked out afresh.
    static_assert(sizeof(Color) == 4 * sizeof(float), "colours compare as plain bytes");
    Blend& b = blend_;
    if (b.lit != lit || b.bars != bars || std::memcmp(&b.start, &startColor, sizeof(Color)) != 0 ||
        std::memcmp(&b.end, &endColor, sizeof(Color)) != 0) {
        // Three lit bars of five give t = 0.6, nearer startColor; all bars lit give startColor's
        // end of the blend.
        const float t = static_cast<float>(lit) / static_cast<float>(bars);
        b.color = HSBColor::ToColor(
            HSBColor::Lerp(HSBColor::FromColor(endColor), HSBColor::FromColor(startColor), t));
        b.lit = lit;
        b.bars = bars;
        b.start = startColor;
        b.end = endColor;
    }
    return b.color;
}

void BatteryPanel::Describe(TypeBuilder<BatteryPanel>& t) {
    t.Field("barParent", &BatteryPanel::barParent)
        .Field("startColor", &BatteryPanel::startColor)
        .Field("endColor", &BatteryPanel::endColor);
}

static ComponentRegistration<BatteryPanel> registration("BatteryPanel");
