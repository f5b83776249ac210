#pragma once
// Two settings of the camera's screen effects: the depth of field's focus distance and the
// vignette's intensity, on a volume or on the volume found on a camera's entity (a camera
// without one is reported and left alone).

class Camera;
class PostProcessVolume;

namespace TamberUtils::PostProcess {

class PostProcessUtils {
public:
    static void SetDepthOfField(PostProcessVolume& ppv, float val);
    static void SetDepthOfField(Camera& cam, float val);
    static void SetVignette(PostProcessVolume& ppv, float val);
    static void SetVignette(Camera& cam, float val);
};

} // namespace TamberUtils::PostProcess
