#pragma once
// The OpenGL entry points the renderer uses. It is written against OpenGL 3.3 core and uses
// only what OpenGL ES 3.0 also has (no fixed-function state, no geometry shaders, no
// glPolygonMode, sampler objects and VAOs throughout), so the same code can move to a browser
// or a phone with a different header and shader prelude. Entry points are called directly
// through the system's GL dispatch library, which routes them to the current context (GLX
// in a window, EGL off-screen).

#if defined(__EMSCRIPTEN__)
// In a browser the context is WebGL 2, which is OpenGL ES 3.0.
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
