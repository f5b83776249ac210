#pragma once
// A haptic device for headless plays that keep no history of what the player would have felt:
// it counts the pulses and their total length, so a long play's pulses take no memory.

#include "platform/HapticDevice.h"

class PulseCounter : public HapticDevice {
public:
    void Pulse(int milliseconds) override;

    int count() const { return count_; }
    long long totalMilliseconds() const { return totalMilliseconds_; }

private:
    int count_ = 0;
    long long totalMilliseconds_ = 0;
};
