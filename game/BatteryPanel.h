#pragma once
// The drone's battery gauge on the HUD: slides in for the attack run, switches bars off and
// shifts their colour as the charge falls, blinks the last bar, slides out at the end.

#include "game/Panel.h"

class BatteryPanel : public Panel {
public:
    static constexpr float BLINK = 0.2f;

    void SetPanelStatus(bool status);
    void UpdateBattery(float percent);
};
