#pragma once
// The sound mix of the desktop front end: the voices the game's audio sources started, each
// with its clip, volume, pitch (playback speed, by resampling) and loop flag, added together
// into interleaved stereo at the output rate. A non-looping voice ends when its clip runs out;
// mono clips play on both channels.
//
// It is shared between two threads: the game thread starts, changes and stops voices, and the
// sound card's callback calls Mix. Every call takes the one lock for its own length only. The
// mixer holds the clips it plays (shared, read-only sound data), never anything of the World.

#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioMixer : public AudioDevice {
public:
    explicit AudioMixer(int outputRate);

    uint32_t Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void SetVolume(uint32_t voice, float volume) override;
    void SetPitch(uint32_t voice, float pitch) override;
    void SetLoop(uint32_t voice, bool loop) override;
    void Stop(uint32_t voice) override;
    void StopAll();

    // Writes `frames` stereo frames (2 floats each, -1..1) to `out`, replacing what was there.
    void Mix(float* out, int frames);

    int outputRate() const { return outputRate_; }
    int voiceCount() const;

private:
    struct Voice {
        uint32_t id;
        std::shared_ptr<const AudioClip> clip;
        // In clip frames, fractional while resampling.
        double position = 0.0;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };

    Voice* Find(uint32_t voice);
    // Adds one voice into `out`; false once the voice has ended.
    bool MixVoice(Voice& voice, float* out, int frames) const;

    int outputRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    uint32_t nextVoice_ = 1;
};
