/*
 * Counts each pulse, then passes its length to the controller.
 */
#include "app/SdlRumble.h"

#include "app/ControllerInput.h"

void SdlRumble::Pulse(int milliseconds) {
    ++pulseCount_;
    controller_.Rumble(milliseconds);
}
