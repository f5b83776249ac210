/*
 * Appends each pulse unfiltered, so zero and repeated lengths are kept too.
 */
#include "platform/RecordingHapticDevice.h"

void RecordingHapticDevice::Pulse(int milliseconds) {
    pulses_.push_back(milliseconds);
}
