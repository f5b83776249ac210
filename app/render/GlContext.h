#pragma once
// An OpenGL 3.3 core context (in the ES 3.0 subset the renderer keeps to) for drawing off-screen,
// current on the thread that opened it. The renderer does not know where it comes from: the
// desktop front end makes one from a hidden window on SDL's offscreen driver.

#include <string>

class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context and makes it current. False with the reason in `error`.
    virtual bool Open(std::string& error) = 0;
};
