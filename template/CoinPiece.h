#pragma once
// One flying coin of an award (made by GamePanel.SpawnMoney from the template "ui/coin"). After
// its delay it flies to the counter's coin icon, shrinks away there and pays one unit through
// the hub's game panel; the object is destroyed 0.1 s after that.
//
// A coin pays exactly once. One that is destroyed before it arrives (the scene reloads during a
// payout) pays its unit as it goes, straight to the saved money total, since the panel that would
// roll the counter is going with it; its flight dies with it, so the arrival never pays again.

#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class CoinPiece : public Component {
public:
    void Initialize(Vector3 goalPos, float delay);

    void OnDestroy() override;

    // Whether the unit has been paid (on arrival, or as the coin went).
    bool paid() const { return paid_; }

private:
    void Arrive();

    bool flying_ = false;
    bool paid_ = false;
};
