#include "platform/audio/AudioSystem.h"

#include "platform/World.h"
#include "platform/audio/AudioSource.h"

#include <algorithm>

AudioSystem::AudioSystem() : device_(&headless_) {}

void AudioSystem::Register() {
    ++sourceCount_;
    // Twice the sources alive: those destroyed while playing stay listed until the frame ends.
    if (playing_.capacity() < sourceCount_) {
        playing_.reserve(2 * sourceCount_);
    }
}

void AudioSystem::NotePlaying(AudioSource& source) {
    if (!source.listed_) {
        source.listed_ = true;
        playing_.emplace_back(&source);
    }
}

void AudioSystem::SetDevice(AudioDevice* device) {
    AudioDevice* next = device != nullptr ? device : &headless_;
    if (next == device_) {
        return;
    }
    for (const Ref<AudioSource>& s : playing_) {
        if (AudioSource* source = s.Get(); source != nullptr && source->voice() != 0) {
            device_->Stop(source->voice());
            source->ForgetVoice();
        }
    }
    device_ = next;
}

void AudioSystem::EndOfFrame(World& world) {
    const float dt = world.time().unscaledDeltaTime;
    // Ending a sound calls only the device, never game code, so nothing joins the list while it
    // is walked. Sources found silent (or destroyed) leave it.
    size_t kept = 0;
    for (size_t i = 0; i < playing_.size(); ++i) {
        AudioSource* source = playing_[i].Get();
        if (source == nullptr) {
            continue;
        }
        source->Advance(dt);
        if (source->isPlaying()) {
            playing_[kept++] = playing_[i];
        } else {
            source->listed_ = false;
        }
    }
    playing_.resize(kept);
}
