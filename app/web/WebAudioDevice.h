#pragma once
// The game's sound in a browser, through Web Audio: every clip becomes an audio buffer the
// first time it plays (kept for the page's life; compressed clips are decoded by the browser,
// and a voice of one waits for its decoding), every voice a buffer source with a gain,
// started, changed and stopped as the game's audio sources ask. The browser mixes, off the main
// thread. Browsers start audio only after a user gesture: the page creates and resumes the
// audio context on the first tap, and until then nothing plays (voices started before it are
// dropped, as sounds are on a device that is not there).

#include "platform/audio/AudioDevice.h"

#include <memory>
#include <unordered_map>

class WebAudioDevice : public AudioDevice {
public:
    WebAudioDevice() = default;
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    uint32_t Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void SetVolume(uint32_t voice, float volume) override;
    void SetPitch(uint32_t voice, float pitch) override;
    void SetLoop(uint32_t voice, bool loop) override;
    void Stop(uint32_t voice) override;

    // While paused the context is suspended: voices hold their place.
    void SetPaused(bool paused);
    // The browser could not decode a compressed clip (an Ogg Vorbis file, on some Safaris): it
    // is decoded here instead and its samples handed over.
    void DecodeHere(int buffer);

private:
    // The page's buffer id for a clip, uploading it on first use; 0 when there is no context.
    int BufferFor(const std::shared_ptr<const AudioClip>& clip);

    std::unordered_map<const AudioClip*, int> buffers_;
    // The clips behind the buffers, so an address is never reused for another clip.
    std::unordered_map<const AudioClip*, std::shared_ptr<const AudioClip>> clips_;
    uint32_t nextVoice_ = 1;
};
