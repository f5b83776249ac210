/*
 * Keeps a list of playing voices and adds them into one stereo buffer on demand. Play appends a
 * voice and returns its id, which the setters and Stop look up later; an id whose voice has ended
 * is simply ignored. Mix clears the buffer, lets MixVoice add each voice and advance its position,
 * drops those that ended and clamps the sum. The public calls that touch the list lock it
 * themselves.
 */
#include "app/desktop/AudioMixer.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}

uint32_t AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
    // Ids count up from 1, so 0 can tell the caller that nothing was started. An empty clip must
    // not get in: wrapping a looped position divides by its length.
    if (!clip || clip->frames() == 0 || clip->channels() <= 0) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    Voice voice;
    voice.id = nextVoice_++;
    voice.clip = std::move(clip);
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    voice.pitch = std::max(0.0f, pitch);
    voice.loop = loop;
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// The caller must hold the lock, and for as long as it uses the pointer: Play may move the voices
// and Stop or Mix may erase them.
AudioMixer::Voice* AudioMixer::Find(uint32_t voice) {
    for (Voice& v : voices_) {
        if (v.id == voice) {
            return &v;
        }
    }
    return nullptr;
}

void AudioMixer::SetVolume(uint32_t voice, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void AudioMixer::SetPitch(uint32_t voice, float pitch) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->pitch = std::max(0.0f, pitch);
    }
}

void AudioMixer::SetLoop(uint32_t voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->loop = loop;
    }
}

void AudioMixer::Stop(uint32_t voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

bool AudioMixer::MixVoice(Voice& voice, float* out, int frames) const {
    const AudioClip& clip = *voice.clip;
    const int clipFrames = clip.frames();
    const int channels = clip.channels();
    const int16_t* samples = clip.samples().data();
    // Clip frames to advance per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz output
    // moves 0.91875 frames each time.
    const double step = static_cast<double>(clip.sampleRate()) * voice.pitch / outputRate_;
    const float gain = voice.volume / 32768.0f;
    if (step <= 0.0) {
        // Pitch 0 holds the voice still: silent, but not over.
        return true;
    }
    auto sampleAt = [&](int frame, int channel) -> float {
        // Interpolation asks for one frame past the last. A loop takes it from the clip's start,
        // so the seam is smooth; otherwise the sound runs into silence.
        if (frame >= clipFrames) {
            if (!voice.loop) {
                return 0.0f;
            }
            frame %= clipFrames;
        }
        return samples[frame * channels + std::min(channel, channels - 1)];
    };
    for (int i = 0; i < frames; ++i) {
        if (voice.position >= clipFrames) {
            if (!voice.loop) {
                return false;
            }
            // The remainder keeps the overshoot, so the loop holds its timing: position 100.5 in a
            // 100-frame clip becomes 0.5.
            voice.position = std::fmod(voice.position, static_cast<double>(clipFrames));
        }
        int frame = static_cast<int>(voice.position);
        float t = static_cast<float>(voice.position - frame);
        for (int channel = 0; channel < 2; ++channel) {
            float a = sampleAt(frame, channel);
            float b = sampleAt(frame + 1, channel);
            out[i * 2 + channel] += (a + (b - a) * t) * gain;
        }
        voice.position += step;
    }
    return voice.loop || voice.position < clipFrames;
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](Voice& v) { return !MixVoice(v, out, frames); });
    for (int i = 0; i < frames * 2; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}
