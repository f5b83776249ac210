#pragma once
// The game's haptic pulses as the phone's vibration, through navigator.vibrate where the browser
// has it; where it has not (desktop browsers, iOS) a pulse does nothing. The game gives pulses
// only while its vibration setting is on, so this device needs no setting of its own.

#include "platform/HapticDevice.h"

class WebVibration : public HapticDevice {
public:
    void Pulse(int milliseconds) override;

    // Pulses given so far (the browser checks read it).
    int pulses() const { return pulses_; }

private:
    int pulses_ = 0;
};
