// Loaded with LD_PRELOAD into a program that draws with SDL: at the program's first buffer
// swap it writes how long after the launch that was, in milliseconds, to stderr, and with
// DRONERUN_FIRST_FRAME_EXIT=1 ends the process there. The launch time comes from the
// first-frame launcher (DRONERUN_FIRST_FRAME_T0, CLOCK_MONOTONIC nanoseconds), which takes it
// just before it starts the program.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(void*);

static int swapped = 0;

void SDL_GL_SwapWindow(void* window) {
    static SwapFunction real = NULL;
    if (real == NULL) {
        real = (SwapFunction)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    if (real == NULL) {
        // SDL came in with a module loaded privately (the game's front end), out of reach of
        // RTLD_NEXT: it is loaded already, so this only finds it.
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        real = sdl != NULL ? (SwapFunction)dlsym(sdl, "SDL_GL_SwapWindow") : NULL;
    }
    if (real == NULL) {
        fprintf(stderr, "first-frame probe: SDL_GL_SwapWindow is nowhere to be found\n");
        _exit(3);
    }
    real(window);
    if (swapped++ != 0) {
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* start = getenv("DRONERUN_FIRST_FRAME_T0");
    if (start != NULL) {
        long long t0 = atoll(start);
        long long t = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        fprintf(stderr, "first-frame-ms %.1f\n", (double)(t - t0) / 1e6);
    }
    const char* leave = getenv("DRONERUN_FIRST_FRAME_EXIT");
    if (leave != NULL && leave[0] == '1') {
        _exit(0);
    }
}
