#pragma once
// One flying coin of an award (shown by GamePanel.ShowCoins, made from the template "ui/coin").
// After its delay it flies to the counter's coin icon, shrinks away there and adds one unit to
// the counter through the hub's game panel; arrived, it switches itself off and rests until the
// panel sends it out again.
//
// A coin is display only: the award it shows was saved whole before it took off. It counts on
// the counter exactly once. One that is destroyed before it arrives (the scene reloads during a
// payout) adds its unit to the total on show as it goes, since the panel that would roll the
// counter is going with it; its flight dies with it, so the arrival never counts again.
//
// In a world nothing draws the flight is not played: the coin waits out the same span of time
// (added up as the flight's steps would be), then lands where the flight would leave it.
//
// The panel makes coins in advance, switched off before they were ever created, so a coin's
// first flight starts exactly as a newly made one's would; a coin sent out again is first put
// back where the template placed it.

#include "core/Quaternion.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class CoinPiece : public Component {
public:
    void Initialize(Vector3 goalPos, float delay);

    void OnCreate() override;
    void OnDestroy() override;

    // Whether the unit has been counted (on arrival, or as the coin went).
    bool paid() const { return paid_; }
    // Sent out and not yet counted.
    bool inFlight() const { return flying_ && !paid_; }
    // Switched off with no flight: made in advance, or back from one.
    bool resting() const;
    // Readies a resting coin for its next flight: the template's placement, nothing paid. A coin
    // never switched on is left as it was made.
    void PrepareFlight();

    // The flight to the icon and the shrinking there, seconds.
    static constexpr float FLIGHT = 0.5f;
    static constexpr float SHRINK = 0.5f;

private:
    void Arrive();
    // The end of a flight nobody sees: the coin put where the flight leaves it, then arrived.
    void Land();

    bool flying_ = false;
    bool paid_ = false;
    // The placement it had when first created, which every later flight starts from.
    bool placed_ = false;
    Vector3 goal_;
    Vector2 homeAnchored_;
    Vector3 homeLocalPosition_;
    Quaternion homeRotation_;
    Vector3 homeScale_;
};
