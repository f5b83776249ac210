#pragma once
// The drone's battery gauge on the HUD: slides in for the attack run, switches bars off and
// shifts their colour as the charge falls, blinks the last bar, slides out at the end.
//
// The bars are the direct children of `barParent`, one image each, in order; bar n - 1 is the
// last to stay lit. UpdateBattery lights the last a bars, a being percent / (1 / n) rounded to
// the nearest whole number (halves to the even one), and the last bar always; bars switched off stay off for
// the rest of the scene. At a >= 2 the lit bars take the HSB blend from endColor to startColor at a / n; at a
// <= 1 the last bar blinks between endColor and transparent every BLINK seconds of game time. The panel sits
// at world X -150 (hidden) or slides to 150 (shown); a new slide starts from wherever the last one stopped.

#include "core/Color.h"
#include "core/Ref.h"
#include "template/Panel.h"

#include <vector>

class Image;
class Transform;

class BatteryPanel : public Panel {
public:
    static constexpr float BLINK = 0.2f;

    void SetPanelStatus(bool status);
    void UpdateBattery(float percent);

    void OnStart() override;

    static void Describe(TypeBuilder<BatteryPanel>& t);

private:
    Ref<Transform> barParent;
    Color startColor = Color::green;
    Color endColor = Color::red;
    bool visibility = false;
    float blinkTimer = 0.0f;
    // The bars' images, gathered afresh on every update into this one buffer: the gauge updates
    // while the battery drains, and a steady frame must not allocate.
    std::vector<Image*> images_;
    // The colour of the lit bars at a >= 2, worked out for `lit` of `bars` bars from the two
    // colours as they stood then: the charge drains a little every frame of the attack run, but
    // the count of lit bars changes only a few times.
    struct Blend {
        int lit = -1;
        int bars = 0;
        Color start;
        Color end;
        Color color;
    };
    Color LitColor(int lit, int bars);
    Blend blend_;
};
