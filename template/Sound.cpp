/*
 * Lists the fields of a sound that scene data can set; `source` is left out because SoundManager
 * fills it in at run time.
 */
#include "template/Sound.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace TamberTemplate {

void Sound::Describe(TypeBuilder<Sound>& t) {
    t.Field("name", &Sound::name)
        .Field("clip", &Sound::clip)
        .Field("volume", &Sound::volume)
        .Field("pitch", &Sound::pitch)
        .Field("loop", &Sound::loop)
        .Field("playOnAwake", &Sound::playOnAwake);
}

} // namespace TamberTemplate
