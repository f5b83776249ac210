#pragma once
// The game's haptic pulses: medium (50 ms) when a door is passed, heavy (75 ms) when a stack or a
// piece breaks. Only the Android player vibrates; on every other platform the pulses do nothing.
// Whether the player has vibration switched on is the caller's check, not this service's. The
// device is not owned and may be absent (no motor), or attached later by a front end.

#include "platform/HapticDevice.h"
#include "platform/PlatformKind.h"

class Haptics {
public:
    static constexpr int MEDIUM_MILLISECONDS = 50;
    static constexpr int HEAVY_MILLISECONDS = 75;

    Haptics(PlatformKind platform, HapticDevice* device);

    void Medium();
    void Heavy();

    PlatformKind platform() const { return platform_; }
    HapticDevice* device() const { return device_; }
    void SetDevice(HapticDevice* device) { device_ = device; }

private:
    void Pulse(int milliseconds);

    PlatformKind platform_;
    HapticDevice* device_;
};
