#pragma once
// Where the logical screen sits in a window: scaled to fit as large as it can without
// cropping, centred, with bars on the two sides that are left over. It maps window points
// (origin top-left, Y down, as the window system reports them) to logical pixels (origin
// lower-left, Y up) and back, so every game rule about pixels holds at any window size.

#include "core/Vector2.h"

class Letterbox {
public:
    // A rectangle in pixels for the renderer, origin at the lower-left like OpenGL's viewport.
    struct PixelRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const PixelRect&) const = default;
    };

    Letterbox() = default;
    Letterbox(Vector2 logicalSize, Vector2 windowSize);

    Vector2 logicalSize() const { return logicalSize_; }
    Vector2 windowSize() const { return windowSize_; }
    // Window units per logical pixel.
    float scale() const { return scale_; }
    // The picture's top-left corner and size in window units.
    Vector2 pictureOrigin() const { return origin_; }
    Vector2 pictureSize() const { return logicalSize_ * scale_; }

    Vector2 ToLogical(Vector2 window) const;
    Vector2 ToWindow(Vector2 logical) const;
    // Whether a window point falls on the picture (edges included), not on a bar.
    bool Contains(Vector2 window) const;

    // The same fit in a surface of `pixels` (a hi-DPI drawable, an off-screen image), in whole
    // pixels, centred.
    static PixelRect Fit(Vector2 logicalSize, Vector2 pixels);

private:
    Vector2 logicalSize_{1.0f, 1.0f};
    Vector2 windowSize_{1.0f, 1.0f};
    float scale_ = 1.0f;
    Vector2 origin_;
};
