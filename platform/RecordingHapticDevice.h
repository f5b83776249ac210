#pragma once
// The headless haptic device: remembers every pulse, in order, so tests and headless runs can
// see what the player would have felt.

#include "platform/HapticDevice.h"

#include <vector>

class RecordingHapticDevice : public HapticDevice {
public:
    void Pulse(int milliseconds) override;

    // Pulse lengths in milliseconds, oldest first.
    const std::vector<int>& pulses() const { return pulses_; }
    void Clear() { pulses_.clear(); }

private:
    std::vector<int> pulses_;
};
