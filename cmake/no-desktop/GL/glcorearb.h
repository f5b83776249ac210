#error                                                                                                       \
    "the headless build must not include <GL/glcorearb.h>: only app/render and app/desktop use SDL and OpenGL"
