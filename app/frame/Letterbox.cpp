/*
 * Fits a logical screen into a window with one uniform scale and a centring offset. The
 * constructor works out both, and the conversions in either direction apply them and flip Y. Fit
 * does the same scaling for a pixel surface, rounded to whole pixels.
 */
#include "app/frame/Letterbox.h"

#include <algorithm>
#include <cmath>

Letterbox::Letterbox(Vector2 logicalSize, Vector2 windowSize)
    : logicalSize_(logicalSize), windowSize_(windowSize) {
    if (logicalSize.x > 0.0f && logicalSize.y > 0.0f) {
        scale_ = std::min(windowSize.x / logicalSize.x, windowSize.y / logicalSize.y);
    }
    // Negated so that a NaN scale falls back to 1 as well.
    if (!(scale_ > 0.0f)) {
        // A minimised window: keep the mapping defined.
        scale_ = 1.0f;
    }
    // A 1080 by 1920 screen in a 1080 by 2120 window has scale 1 and origin (0, 100).
    origin_ = (windowSize - logicalSize * scale_) * 0.5f;
}

Vector2 Letterbox::ToLogical(Vector2 window) const {
    Vector2 local = (window - origin_) / scale_;
    return {local.x, logicalSize_.y - local.y};
}

Vector2 Letterbox::ToWindow(Vector2 logical) const {
    return origin_ + Vector2(logical.x, logicalSize_.y - logical.y) * scale_;
}

bool Letterbox::Contains(Vector2 window) const {
    Vector2 logical = ToLogical(window);
    return logical.x >= 0.0f && logical.y >= 0.0f && logical.x <= logicalSize_.x &&
           logical.y <= logicalSize_.y;
}

Letterbox::PixelRect Letterbox::Fit(Vector2 logicalSize, Vector2 pixels) {
    PixelRect rect;
    if (logicalSize.x <= 0.0f || logicalSize.y <= 0.0f) {
        return rect;
    }
    float scale = std::min(pixels.x / logicalSize.x, pixels.y / logicalSize.y);
    rect.width = std::max(1, static_cast<int>(std::lround(logicalSize.x * scale)));
    rect.height = std::max(1, static_cast<int>(std::lround(logicalSize.y * scale)));
    // An odd spare pixel lands on the right: 100 wide in 101 gives x = 0.
    rect.x = (static_cast<int>(pixels.x) - rect.width) / 2;
    rect.y = (static_cast<int>(pixels.y) - rect.height) / 2;
    return rect;
}
