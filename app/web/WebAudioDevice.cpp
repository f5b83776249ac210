/*
 * Forwards playback requests to the page's script. Play turns a clip into a page buffer id through
 * BufferFor, then starts a voice under a number counted here, and the setters and Stop name that
 * voice by the same number later. Zero stands for failure throughout: BufferFor returns it for no
 * buffer, Play for no voice, and calls on voice 0 are ignored. DecodeHere works on an id BufferFor
 * has already recorded.
 */
#include "app/web/WebAudioDevice.h"

#include "platform/audio/AudioClip.h"

#include <emscripten.h>

// The JavaScript side keeps the context, the buffers and the voices in Module.dronerunAudio
// (app/web/page/audio.js); these calls are its C++ doors.
EM_JS(int, dronerun_audio_buffer, (const int16_t* samples, int frames, int channels, int rate), {
    return Module.dronerunAudio ? Module.dronerunAudio.buffer(HEAP16, samples >> 1, frames, channels, rate)
                                : 0;
});
// slice copies the bytes out of the program's memory, so a decode that finishes later does not
// depend on the clip's storage.
EM_JS(int, dronerun_audio_encoded, (const uint8_t* bytes, int size),
      { return Module.dronerunAudio ? Module.dronerunAudio.encoded(HEAPU8.slice(bytes, bytes + size)) : 0; });
EM_JS(void, dronerun_audio_fill, (int buffer, const int16_t* samples, int frames, int channels, int rate), {
    if (Module.dronerunAudio) {
        // The shift turns a byte address into an index of 16-bit elements: address 4096 is
        // HEAP16[2048].
        Module.dronerunAudio.fill(buffer, HEAP16, samples >> 1, frames, channels, rate);
    }
});
EM_JS(void, dronerun_audio_play, (int voice, int buffer, float volume, float pitch, int loop), {
    if (Module.dronerunAudio) {
        Module.dronerunAudio.play(voice, buffer, volume, pitch, loop != 0);
    }
});
EM_JS(void, dronerun_audio_set, (int voice, int what, float value), {
    if (Module.dronerunAudio) {
        Module.dronerunAudio.set(voice, what, value);
    }
});
EM_JS(void, dronerun_audio_stop, (int voice), {
    if (Module.dronerunAudio) {
        Module.dronerunAudio.stop(voice);
    }
});
EM_JS(void, dronerun_audio_pause, (int paused), {
    if (Module.dronerunAudio) {
        Module.dronerunAudio.pause(paused != 0);
    }
});

namespace {

// These values cross to the page as plain numbers in `what`, so both sides must agree on them.
enum Setting { VOLUME = 0, PITCH = 1, LOOP = 2 };

} // namespace

WebAudioDevice::~WebAudioDevice() {
    dronerun_audio_pause(1);
}

int WebAudioDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto found = buffers_.find(clip.get()); found != buffers_.end()) {
        return found->second;
    }
    int buffer = 0;
    if (const std::vector<uint8_t>& ogg = clip->oggBytes(); !ogg.empty()) {
        // The browser decodes compressed sounds off the main thread.
        buffer = dronerun_audio_encoded(ogg.data(), static_cast<int>(ogg.size()));
    } else {
        const std::vector<int16_t>& samples = clip->samples();
        buffer = dronerun_audio_buffer(samples.data(), clip->frames(), clip->channels(), clip->sampleRate());
    }
    // No context yet (no tap so far): try again at the next play.
    if (buffer != 0) {
        // Both maps are filled together; DecodeHere relies on it, as clips_.at throws for an
        // address without a clip.
        buffers_[clip.get()] = buffer;
        clips_[clip.get()] = clip;
    }
    return buffer;
}

uint32_t WebAudioDevice::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
    if (!clip || clip->frames() == 0 || clip->channels() <= 0) {
        return 0;
    }
    const int buffer = BufferFor(clip);
    if (buffer == 0) {
        return 0;
    }
    // Numbered only once a buffer exists, so a refused play uses up no number; the first voice is
    // 1, which keeps 0 free for failure.
    const uint32_t voice = nextVoice_++;
    dronerun_audio_play(static_cast<int>(voice), buffer, volume, pitch, loop ? 1 : 0);
    return voice;
}

void WebAudioDevice::SetVolume(uint32_t voice, float volume) {
    if (voice != 0) {
        dronerun_audio_set(static_cast<int>(voice), VOLUME, volume);
    }
}

void WebAudioDevice::SetPitch(uint32_t voice, float pitch) {
    if (voice != 0) {
        dronerun_audio_set(static_cast<int>(voice), PITCH, pitch);
    }
}

void WebAudioDevice::SetLoop(uint32_t voice, bool loop) {
    if (voice != 0) {
        dronerun_audio_set(static_cast<int>(voice), LOOP, loop ? 1.0f : 0.0f);
    }
}

void WebAudioDevice::Stop(uint32_t voice) {
    if (voice != 0) {
        dronerun_audio_stop(static_cast<int>(voice));
    }
}

void WebAudioDevice::DecodeHere(int buffer) {
    // The map is keyed by clip address, so finding an id takes a scan; an id not recorded here
    // changes nothing.
    for (const auto& [address, id] : buffers_) {
        if (id == buffer) {
            const AudioClip& clip = *clips_.at(address);
            const std::vector<int16_t>& samples = clip.samples();
            dronerun_audio_fill(buffer, samples.data(), clip.frames(), clip.channels(), clip.sampleRate());
            return;
        }
    }
}

void WebAudioDevice::SetPaused(bool paused) {
    dronerun_audio_pause(paused ? 1 : 0);
}
