#pragma once
// An OpenGL 3.3 core context (in the ES 3.0 subset the renderer keeps to) for drawing off-screen,
// current on the thread that opened it. The renderer does not know where it comes from: a front
// end makes it (the desktop's comes from a hidden stand-in window of its own).

#include <string>

class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context and makes it current. False with the reason in `error`.
    virtual bool Open(std::string& error) = 0;
};
