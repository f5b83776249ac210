#pragma once
// Plays one clip at a time through the world's audio device, with its volume (0..1), pitch
// (playback speed; 0 or more) and loop flag; changes reach a sound that is already playing.
// With `playOnCreate` the clip starts when the source is created and whenever its entity is
// switched on again; switching the entity off or destroying the source stops it. Play()
// restarts from the beginning; a non-looping sound ends when the clip has run out, in real
// time (the game's time scale does not slow sounds).

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/TypeRegistry.h"

#include <cstdint>
#include <memory>

class AudioSource : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& t);

    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroy() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool playOnCreate() const { return playOnCreate_; }
    void SetPlayOnCreate(bool play) { playOnCreate_ = play; }

    // Refused with a warning while the source is not active and enabled; does nothing without a clip.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // The device's voice while playing, else 0.
    uint32_t voice() const { return voice_; }

    // Called by the audio system once per frame with the real frame time.
    void Advance(float unscaledDeltaTime);
    // Drops the voice without telling the device (the device is being replaced).
    void ForgetVoice();

private:
    friend class AudioSystem;

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnCreate_ = true;

    bool playing_ = false;
    float time_ = 0.0f;
    uint32_t voice_ = 0;
    // On the audio system's list of playing sources.
    bool listed_ = false;
};
