#pragma once
// One flying coin of an award (made by GamePanel.ShowCoins from the template "ui/coin"). After
// its delay it flies to the counter's coin icon, shrinks away there and adds one unit to the
// counter through the hub's game panel; the object is destroyed 0.1 s after that.
//
// A coin is display only: the award it shows was saved whole before it took off. It counts on
// the counter exactly once. One that is destroyed before it arrives (the scene reloads during a
// payout) adds its unit to the total on show as it goes, since the panel that would roll the
// counter is going with it; its flight dies with it, so the arrival never counts again.

#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class CoinPiece : public Component {
public:
    void Initialize(Vector3 goalPos, float delay);

    void OnDestroy() override;

    // Whether the unit has been counted (on arrival, or as the coin went).
    bool paid() const { return paid_; }

private:
    void Arrive();

    bool flying_ = false;
    bool paid_ = false;
};
