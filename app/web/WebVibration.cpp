/*
 * Passes positive pulse lengths to the browser and counts them, even where the browser cannot
 * vibrate or the call throws.
 */
#include "app/web/WebVibration.h"

#include <emscripten.h>

EM_JS(void, dronerun_vibrate, (int milliseconds), {
    if (typeof navigator != 'undefined' && typeof navigator.vibrate == 'function') {
        try {
            navigator.vibrate(milliseconds);
        } catch (e) {
        }
    }
});

void WebVibration::Pulse(int milliseconds) {
    if (milliseconds > 0) {
        ++pulses_;
        dronerun_vibrate(milliseconds);
    }
}
