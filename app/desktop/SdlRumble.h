#pragma once
// The game's haptic pulses as game-controller rumbles (the desktop has no vibration motor of
// its own). With no controller connected a pulse does nothing.

#include "platform/HapticDevice.h"

class ControllerInput;

class SdlRumble : public HapticDevice {
public:
    explicit SdlRumble(ControllerInput& controller) : controller_(controller) {}

    void Pulse(int milliseconds) override;
    // Pulses given so far, connected controller or not.
    int pulseCount() const { return pulseCount_; }

private:
    ControllerInput& controller_;
    int pulseCount_ = 0;
};
