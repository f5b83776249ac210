/*
 * Keeps a source's playing state (voice, playing flag, clock) in step with the audio device.
 * Play() drops the old voice, starts a new one and lists the source with the AudioSystem, whose
 * frame end calls Advance() to move the clock and stop a clip that has run out. The setters store
 * a value first and pass it on only while a voice is held, so a silent source keeps it for its
 * next Play().
 */
#include "platform/audio/AudioSource.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnCreate", &AudioSource::playOnCreate_);
}

static ComponentRegistration<AudioSource> registration("AudioSource");

void AudioSource::OnCreate() {
    // Described fields can be filled without passing the setters, so the same limits apply here: a
    // volume of 1.5 becomes 1, a pitch of -2 becomes 0.
    volume_ = Mathf::Clamp01(volume_);
    pitch_ = std::max(0.0f, pitch_);
    if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
        audio->Register();
    }
    if (playOnCreate_ && clip_) {
        Play();
    }
}

void AudioSource::OnActivated() {
    if (playOnCreate_ && clip_) {
        Play();
    }
}

void AudioSource::OnDeactivated() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
        audio->Unregister();
    }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // A new clip silences the old one, as on any mixer: it plays once Play() is called.
    if (clip != clip_) {
        Stop();
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
    if (voice_ != 0) {
        if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
            audio->device().SetVolume(voice_, volume_);
        }
    }
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::max(0.0f, pitch);
    if (voice_ != 0) {
        if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
            audio->device().SetPitch(voice_, pitch_);
        }
    }
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_ != 0) {
        if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
            audio->device().SetLoop(voice_, loop_);
        }
    }
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("audio source on \"" + name() + "\" cannot play while it is inactive or disabled");
        return;
    }
    if (!clip_) {
        return;
    }
    Stop();
    AudioSystem* audio = world().GetSystem<AudioSystem>();
    if (audio == nullptr) {
        return;
    }
    voice_ = audio->device().Play(clip_, volume_, pitch_, loop_);
    // Set even when the device returned voice 0, so the clock still runs and a non-looping source
    // ends on time without a sound card.
    playing_ = true;
    time_ = 0.0f;
    audio->NotePlaying(*this);
}

void AudioSource::Stop() {
    if (voice_ != 0) {
        if (AudioSystem* audio = world().GetSystem<AudioSystem>()) {
            audio->device().Stop(voice_);
        }
    }
    voice_ = 0;
    playing_ = false;
    time_ = 0.0f;
}

void AudioSource::ForgetVoice() {
    voice_ = 0;
    playing_ = false;
    time_ = 0.0f;
}

void AudioSource::Advance(float unscaledDeltaTime) {
    if (!playing_ || !clip_) {
        return;
    }
    const float length = clip_->length();
    // At pitch 2 a 3 second clip is over after 1.5 real seconds; at pitch 0 the clock stands
    // still.
    time_ += unscaledDeltaTime * pitch_;
    // Tested before looping, because fmod by zero gives NaN.
    if (length <= 0.0f) {
        Stop();
    } else if (loop_) {
        // Keeps the overshoot: 2.1 seconds into a 2 second loop becomes 0.1.
        time_ = std::fmod(time_, length);
    } else if (time_ >= length) {
        Stop();
    }
}
