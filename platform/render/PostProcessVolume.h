#pragma once
// The camera's screen effects: a depth of field focused at `focusDistance` world units and a
// vignette of `vignetteIntensity` (0 none .. 1 full). Each effect can be switched off; a front
// end that has no post-processing ignores the volume.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class PostProcessVolume : public Component {
public:
    static void Describe(TypeBuilder<PostProcessVolume>& t);

    bool depthOfField() const { return depthOfField_; }
    void SetDepthOfField(bool on) { depthOfField_ = on; }
    float focusDistance() const { return focusDistance_; }
    void SetFocusDistance(float distance) { focusDistance_ = distance; }
    bool vignette() const { return vignette_; }
    void SetVignette(bool on) { vignette_ = on; }
    float vignetteIntensity() const { return vignetteIntensity_; }
    void SetVignetteIntensity(float intensity) { vignetteIntensity_ = intensity; }

private:
    bool depthOfField_ = true;
    float focusDistance_ = 10.0f;
    bool vignette_ = true;
    float vignetteIntensity_ = 0.0f;
};
