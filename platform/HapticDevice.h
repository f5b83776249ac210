#pragma once
// A vibration motor. The Haptics service decides when a pulse is given; a device only gives it.
// The desktop front end turns pulses into a game-controller rumble, headless runs record them.

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual void Pulse(int milliseconds) = 0;
};
