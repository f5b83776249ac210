/*
 * Counts each pulse, then passes its length to the controller.
 */
#include "app/desktop/SdlRumble.h"

#include "app/desktop/ControllerInput.h"

void SdlRumble::Pulse(int milliseconds) {
    ++pulseCount_;
    controller_.Rumble(milliseconds);
}
