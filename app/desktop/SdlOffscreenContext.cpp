/*
 * Asks SdlWindow for a hidden 16 by 16 window on the offscreen driver.
 */
#include "app/desktop/SdlOffscreenContext.h"

bool SdlOffscreenContext::Open(std::string& error) {
    SdlWindow::Options options;
    options.hidden = true;
    options.size = Vector2(16.0f, 16.0f);
    options.videoDriver = "offscreen";
    return window_.Open(options, error);
}
