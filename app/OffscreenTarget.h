#pragma once
// A framebuffer of its own at a fixed pixel size (colour and depth), for pictures that must
// come out at the logical size whatever the window is: screenshots and `dronerun shot`.
// Read() copies the colour back as a top-row-first picture.

#include "app/Gl.h"
#include "app/RgbaImage.h"

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes (or remakes) the buffers; false when the driver refuses the size.
    bool Resize(int width, int height);
    void Bind() const;
    RgbaImage Read() const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    void Release();

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};
