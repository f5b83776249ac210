#pragma once
// The sound card, through SDL: opens the default output and feeds it from an AudioMixer,
// which is the AudioDevice the game's audio system plays through. A machine without a sound
// card (or a driver that refuses) is no error: Open says why in one line and the game keeps
// its silent headless device.

#include "app/desktop/AudioMixer.h"

#include <SDL.h>
#include <memory>
#include <string>

class SdlAudioDevice {
public:
    static constexpr int OUTPUT_RATE = 48000;

    SdlAudioDevice();
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False, with the reason in `error`, when there is no device to play on.
    bool Open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    // While paused the card plays silence and voices keep their place.
    void SetPaused(bool paused);

    AudioMixer& mixer() { return *mixer_; }

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    std::unique_ptr<AudioMixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};
