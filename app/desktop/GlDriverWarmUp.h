#pragma once
// Loads the system's OpenGL driver on a thread of its own while SDL connects to the display and
// opens the window. Loading the driver (for Mesa's software rasteriser, its shader compiler
// with it) is the longest single step before a window's first frame, and SDL only starts it
// once the window exists; done here first, the window's context finds the driver in memory.
//
// The driver is reached through EGL without a display server (Mesa's surfaceless platform),
// so the thread touches nothing SDL or the window use. Where there is no EGL, or it refuses,
// nothing is loaded early and the window opens as it would have; the warm-up never fails.
// The EGL display is left initialised to the end of the process, since ending it could unload
// the driver again.

#include <thread>

class GlDriverWarmUp {
public:
    // Starts loading.
    GlDriverWarmUp();
    // Waits for the loading to end.
    ~GlDriverWarmUp();
    GlDriverWarmUp(const GlDriverWarmUp&) = delete;
    GlDriverWarmUp& operator=(const GlDriverWarmUp&) = delete;

    // Waits for the loading to end; whether the driver was loaded.
    bool Finish();

private:
    std::thread thread_;
    bool loaded_ = false;
};
