#include "platform/audio/AudioSystem.h"

#include "platform/World.h"
#include "platform/audio/AudioSource.h"

#include <algorithm>

AudioSystem::AudioSystem() : device_(&headless_) {}

void AudioSystem::Register(AudioSource& source) {
    sources_.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.Get() == &source; });
}

void AudioSystem::SetDevice(AudioDevice* device) {
    AudioDevice* next = device != nullptr ? device : &headless_;
    if (next == device_) {
        return;
    }
    for (const Ref<AudioSource>& s : sources_) {
        if (AudioSource* source = s.Get(); source != nullptr && source->voice() != 0) {
            device_->Stop(source->voice());
            source->ForgetVoice();
        }
    }
    device_ = next;
}

void AudioSystem::EndOfFrame(World& world) {
    const float dt = world.time().unscaledDeltaTime;
    // By index: ending a sound calls only the device, never game code, so the list stays put.
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (AudioSource* source = sources_[i].Get()) {
            source->Advance(dt);
        }
    }
}
