#error "the headless build must not include <SDL.h>: only app/render and app/desktop use SDL and OpenGL"
