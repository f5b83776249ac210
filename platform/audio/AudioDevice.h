#pragma once
// Where sounds are played. Audio sources start, change and stop voices through it; the desktop
// front end mixes them to the sound card, headless runs record them. A device that cannot play
// (no sound card) returns voice 0 and the game goes on silently. Voice ids are never reused.

#include <cstdint>
#include <memory>

class AudioClip;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts the clip from its beginning; the voice id, or 0 when nothing plays.
    virtual uint32_t Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) = 0;
    virtual void SetVolume(uint32_t voice, float volume) = 0;
    virtual void SetPitch(uint32_t voice, float pitch) = 0;
    virtual void SetLoop(uint32_t voice, bool loop) = 0;
    // Stopping a voice that has ended, or voice 0, does nothing.
    virtual void Stop(uint32_t voice) = 0;
};
