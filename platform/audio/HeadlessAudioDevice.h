#pragma once
// The audio device of headless runs and tests: mixes nothing, and remembers every sound that
// was started (clip, volume, pitch, loop) and the current settings of the voices still
// sounding. Voices end only when stopped; audio sources stop theirs when the clip has run out.

#include "platform/audio/AudioDevice.h"

#include <string>
#include <vector>

class HeadlessAudioDevice : public AudioDevice {
public:
    struct PlayRecord {
        std::string clip;
        float volume;
        float pitch;
        bool loop;
        uint32_t voice;
    };

    uint32_t Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void SetVolume(uint32_t voice, float volume) override;
    void SetPitch(uint32_t voice, float pitch) override;
    void SetLoop(uint32_t voice, bool loop) override;
    void Stop(uint32_t voice) override;

    // Every start, oldest first.
    const std::vector<PlayRecord>& plays() const { return plays_; }
    bool IsSounding(uint32_t voice) const;
    // The current volume of a sounding voice; 0 for one that has stopped.
    float VolumeOf(uint32_t voice) const;
    int soundingCount() const { return static_cast<int>(voices_.size()); }
    void Clear() { plays_.clear(); }

private:
    struct Voice {
        uint32_t id;
        std::shared_ptr<const AudioClip> clip;
        float volume;
        float pitch;
        bool loop;
    };
    Voice* Find(uint32_t voice);
    const Voice* Find(uint32_t voice) const;

    std::vector<PlayRecord> plays_;
    std::vector<Voice> voices_;
    uint32_t nextVoice_ = 1;
};
