/*
 * Answers the device interface by bookkeeping alone. Play() writes each start to two lists:
 * plays_, a history that Stop() leaves untouched, and voices_, what is sounding now, which the
 * setters change through Find().
 */
#include "platform/audio/HeadlessAudioDevice.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>

uint32_t HeadlessAudioDevice::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                                   bool loop) {
    if (!clip) {
        return 0;
    }
    // Ids count up from 1, which leaves 0 to mean that nothing plays.
    uint32_t id = nextVoice_++;
    // The record is made first because the next line moves the clip away, and its name is read
    // here.
    plays_.push_back({clip->name(), volume, pitch, loop, id});
    voices_.push_back({id, std::move(clip), volume, pitch, loop});
    return id;
}

HeadlessAudioDevice::Voice* HeadlessAudioDevice::Find(uint32_t voice) {
    // The pointer handed out leads into voices_, so it holds only until Play() or Stop() changes
    // the vector.
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    return it != voices_.end() ? &*it : nullptr;
}

const HeadlessAudioDevice::Voice* HeadlessAudioDevice::Find(uint32_t voice) const {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    return it != voices_.end() ? &*it : nullptr;
}

void HeadlessAudioDevice::SetVolume(uint32_t voice, float volume) {
    if (Voice* v = Find(voice)) {
        v->volume = volume;
    }
}

void HeadlessAudioDevice::SetPitch(uint32_t voice, float pitch) {
    if (Voice* v = Find(voice)) {
        v->pitch = pitch;
    }
}

void HeadlessAudioDevice::SetLoop(uint32_t voice, bool loop) {
    if (Voice* v = Find(voice)) {
        v->loop = loop;
    }
}

void HeadlessAudioDevice::Stop(uint32_t voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

bool HeadlessAudioDevice::IsSounding(uint32_t voice) const {
    return Find(voice) != nullptr;
}

float HeadlessAudioDevice::VolumeOf(uint32_t voice) const {
    const Voice* v = Find(voice);
    return v != nullptr ? v->volume : 0.0f;
}
