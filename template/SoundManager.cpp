/*
 * Builds an audio source for each listed sound when the first manager is created, then serves play
 * and mute requests by walking that list. Construct links each entry to its source, and Play and
 * AllSound reach the audio only through that link.
 */
#include "template/SoundManager.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "template/DataManager.h"

namespace TamberTemplate {

void SoundManager::OnCreate() {
    // Only this component is destroyed, not its entity, and the return keeps the copy from
    // building sources of its own.
    if (instance) {
        world().Destroy(*this);
        return;
    }
    instance = this;
    world().KeepAcrossLoads(entity());
    Construct();
}

void SoundManager::Construct() {
    for (Sound& sound : sounds) {
        AudioSource& source = entity().AddComponent<AudioSource>();
        source.SetClip(sound.clip);
        source.SetVolume(sound.volume);
        source.SetPitch(sound.pitch);
        source.SetLoop(sound.loop);
        source.SetPlayOnCreate(sound.playOnAwake);
        sound.source = &source;
    }
    bool soundOn = true;
    if (DataManager* data = DataManager::instance.Get()) {
        soundOn = data->sound;
    } else {
        Log::Error(
            "SoundManager on \"" + name() +
            "\": no DataManager exists yet, so the saved sound setting is unknown and sound stays on; the "
            "scene must create DataManager before SoundManager");
    }
    // Has to follow the loop above, because AllSound reaches only entries whose source is already
    // linked. With sound off it replaces the volumes just set with 0.
    AllSound(!soundOn);
    // The sources were created before their clips were set, so the ones that play on creation
    // start here, already at the volume the setting gives them.
    for (Sound& sound : sounds) {
        if (sound.playOnAwake && sound.source) {
            sound.source->Play();
        }
    }
}

void SoundManager::Play(const std::string& soundName) {
    for (Sound& sound : sounds) {
        // The match is exact, including case, and the first entry wins, so a later entry with the
        // same name is never reached from here.
        if (sound.name == soundName) {
            if (AudioSource* source = sound.source.Get()) {
                source->Play();
            }
            return;
        }
    }
    Log::Warning("SoundManager on \"" + name() + "\" has no sound named \"" + soundName + "\"");
}

void SoundManager::AllSound(bool mute) {
    for (Sound& sound : sounds) {
        if (AudioSource* source = sound.source.Get()) {
            // The entry's own volume is only read: a sound at 0.6 goes to 0 when muted and back to
            // 0.6 afterwards.
            source->SetVolume(mute ? 0.0f : sound.volume);
        }
    }
}

void SoundManager::Describe(TypeBuilder<SoundManager>& t) {
    t.Field("sounds", &SoundManager::sounds);
}

static ComponentRegistration<SoundManager> registration("SoundManager");

} // namespace TamberTemplate
