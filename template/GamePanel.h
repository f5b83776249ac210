#pragma once
// The HUD shown during play: the money counter with its coin icon, the battery bar and the
// restart button; it turns awards into flying coins that add to the money as they arrive.

#include "core/Ref.h"
#include "game/Panel.h"

class BatteryPanel;
class RectTransform;

namespace TamberTemplate {

class GamePanel : public Panel {
public:
    Ref<RectTransform> coinPanelRect;
    Ref<RectTransform> coinIconPos;
    Ref<RectTransform> restartButtonRect;
    Ref<BatteryPanel> batteryPanel;

    void SetMoney(float to, float duration);
    void AddMoney(int amount);
    void SpawnMoney(int amount);
};

} // namespace TamberTemplate
