/*
 * Binds the two effects' switches and settings to named fields, each written straight to its
 * member without passing through a setter.
 */
#include "platform/render/PostProcessVolume.h"

void PostProcessVolume::Describe(TypeBuilder<PostProcessVolume>& t) {
    t.Field("depthOfField", &PostProcessVolume::depthOfField_)
        .Field("focusDistance", &PostProcessVolume::focusDistance_)
        .Field("vignette", &PostProcessVolume::vignette_)
        .Field("vignetteIntensity", &PostProcessVolume::vignetteIntensity_);
}

static ComponentRegistration<PostProcessVolume> registration("PostProcessVolume");
