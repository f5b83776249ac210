#pragma once
// Keeps the audio sources of a world and the device they play through: headless (recording)
// unless a front end hands it a real device before anything plays. At the end of every frame it
// advances the sources' playback clocks by the real frame time, ending sounds that ran out.

#include "core/Ref.h"
#include "platform/WorldSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"

#include <vector>

class AudioSource;

class AudioSystem : public WorldSystem {
public:
    AudioSystem();

    void EndOfFrame(World& world) override;

    AudioDevice& device() { return *device_; }
    // Null goes back to the headless device. Sounds playing on the old device are stopped.
    void SetDevice(AudioDevice* device);
    HeadlessAudioDevice& headless() { return headless_; }

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

private:
    HeadlessAudioDevice headless_;
    AudioDevice* device_;
    std::vector<Ref<AudioSource>> sources_;
};
