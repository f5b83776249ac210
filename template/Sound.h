#pragma once
// One named sound of the sound service, as scene data gives it; `source` is the audio source
// SoundManager makes for it. `volume` is the sound's level while sound is on and never changes
// at run time, so muting and unmuting always returns to it.

#include "core/Ref.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>

class AudioClip;
class AudioSource;

namespace TamberTemplate {

struct Sound {
    std::string name;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    Ref<AudioSource> source;

    static void Describe(TypeBuilder<Sound>& t);
};

} // namespace TamberTemplate
