/*
 * Brings up an EGL display that needs no window system on a separate thread, which leaves the
 * driver behind it loaded in the process. Each missing library, function or display ends the
 * attempt with false, and joining the thread hands that result to the caller.
 */
#include "app/desktop/GlDriverWarmUp.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace {

bool LoadDriver() {
    // Loaded by name, not linked: the program must start where there is no EGL at all.
    void* egl = ::dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) {
        return false;
    }
    // Only these two come from dlsym; eglGetPlatformDisplayEXT belongs to an extension, so it has
    // to be asked for through eglGetProcAddress.
    auto getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(::dlsym(egl, "eglGetProcAddress"));
    auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(::dlsym(egl, "eglInitialize"));
    if (getProcAddress == nullptr || initialize == nullptr) {
        return false;
    }
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay == nullptr) {
        return false;
    }
    EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return display != EGL_NO_DISPLAY && initialize(display, nullptr, nullptr) == EGL_TRUE;
}

} // namespace

GlDriverWarmUp::GlDriverWarmUp() : thread_([this] { loaded_ = LoadDriver(); }) {}

GlDriverWarmUp::~GlDriverWarmUp() {
    Finish();
}

bool GlDriverWarmUp::Finish() {
    // A thread can be joined once only, so the destructor's call after an explicit Finish skips
    // the join.
    if (thread_.joinable()) {
        thread_.join();
    }
    return loaded_;
}
