#error "the headless build must not include <EGL/egl.h>: only app/render and app/desktop use SDL and OpenGL"
