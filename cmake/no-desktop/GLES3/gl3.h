#error "the headless build must not include <GLES3/gl3.h>: only app/render and app/desktop use SDL and OpenGL"
