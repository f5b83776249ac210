/*
 * Sets the focus distance and vignette intensity of a post-process volume, passing the value on
 * unchanged; the camera overloads find the volume with VolumeOf and then call the volume
 * overloads.
 */
#include "utils/PostProcessUtils.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"

namespace TamberUtils::PostProcess {

namespace {

// Returns null after logging, so callers must test the result; `operation` only names the calling
// method in the message.
PostProcessVolume* VolumeOf(Camera& cam, const char* operation) {
    PostProcessVolume* volume = cam.GetComponent<PostProcessVolume>();
    if (volume == nullptr) {
        Log::Error(std::string(operation) + ": the camera \"" + cam.name() + "\" has no PostProcessVolume");
    }
    return volume;
}

} // namespace

void PostProcessUtils::SetDepthOfField(PostProcessVolume& ppv, float val) {
    ppv.SetFocusDistance(val);
}

void PostProcessUtils::SetDepthOfField(Camera& cam, float val) {
    if (PostProcessVolume* volume = VolumeOf(cam, "SetDepthOfField")) {
        SetDepthOfField(*volume, val);
    }
}

void PostProcessUtils::SetVignette(PostProcessVolume& ppv, float val) {
    ppv.SetVignetteIntensity(val);
}

void PostProcessUtils::SetVignette(Camera& cam, float val) {
    if (PostProcessVolume* volume = VolumeOf(cam, "SetVignette")) {
        SetVignette(*volume, val);
    }
}

} // namespace TamberUtils::PostProcess
