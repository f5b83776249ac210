#pragma once
// Keeps the audio sources of a world and the device they play through: headless (recording)
// unless a front end hands it a real device before anything plays. At the end of every frame it
// advances the playback clocks of the sources that are playing by the real frame time, ending
// sounds that ran out; silent sources cost nothing.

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

    // Sources count themselves in when created and out when destroyed, so that the list of
    // playing sources has room for all of them before anything plays.
    void Register();
    void Unregister() { --sourceCount_; }
    // Called by a source that has started a sound; it stays listed until it is found silent.
    void NotePlaying(AudioSource& source);

private:
    HeadlessAudioDevice headless_;
    AudioDevice* device_;
    // Every source that is playing (and some that stopped since the last frame end), oldest
    // start first, each once.
    std::vector<Ref<AudioSource>> playing_;
    size_t sourceCount_ = 0;
};
