/*
 * Checks the mixer by playing small constant clips and reading the samples it writes, with no
 * audio device involved. Each test makes its own mixer at 48000 Hz, starts voices with `Play`, and
 * pulls interleaved stereo frames through `Mix`, which also moves the voices forward. The order of
 * calls therefore matters: a change made to a voice is heard in the next mix. The voice count
 * shows whether a voice has ended or is still held.
 */
#include "app/desktop/AudioMixer.h"

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int RATE = 48000;

std::shared_ptr<const AudioClip> Clip(int channels, std::vector<int16_t> samples, int rate = RATE) {
    return std::make_shared<const AudioClip>("test", channels, rate, std::move(samples));
}

// A mono clip of `frames` frames, every sample half of full scale.
std::shared_ptr<const AudioClip> Half(int frames) {
    // 16384 of 32768 is 0.5, which the expected values below build on.
    return Clip(1, std::vector<int16_t>(frames, 16384));
}

std::vector<float> Mix(AudioMixer& mixer, int frames) {
    // The buffer starts at 99, a value no mix should give, so a sample that `Mix` fails to write
    // shows up, also where silence is expected.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

} // namespace

// Half scale at volume 0.5 gives 0.25. The clip's 8 frames fill the first 8 of 12, the rest is
// silence, and the voice is gone afterwards.
TEST(AudioMixerTest, AVoicePlaysAtItsVolumeOnBothChannelsUntilItsClipRunsOut) {
    AudioMixer mixer(RATE);
    ASSERT_NE(mixer.Play(Half(8), 0.5f, 1.0f, false), 0u);
    std::vector<float> out = Mix(mixer, 12);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(out[i * 2], 0.25f) << i;
        EXPECT_FLOAT_EQ(out[i * 2 + 1], 0.25f) << i;
    }
    for (int i = 8; i < 12; ++i) {
        EXPECT_FLOAT_EQ(out[i * 2], 0.0f) << i;
    }
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(AudioMixerTest, ALoopingVoiceWrapsAndPlaysOn) {
    AudioMixer mixer(RATE);
    mixer.Play(Half(4), 1.0f, 1.0f, true);
    // 64 frames are 16 rounds of the 4-frame clip, so sound in the last frame proves that it
    // wrapped.
    std::vector<float> out = Mix(mixer, 64);
    EXPECT_FLOAT_EQ(out[63 * 2], 0.5f);
    EXPECT_EQ(mixer.voiceCount(), 1);
}

// Frames heard are 8 * RATE / (clipRate * pitch): at half the rate and pitch 1 that is 8 * 2 = 16.
TEST(AudioMixerTest, PitchIsPlaybackSpeedAndClipRatesAreResampled) {
    struct Case {
        float pitch;
        int clipRate;
        int framesHeard;
    };
    // 8 clip frames last 8 output frames at pitch 1 and the output rate; twice as fast at pitch 2
    // or at a clip rate twice the output's; twice as long at half the rate.
    for (Case c :
         {Case{1.0f, RATE, 8}, Case{2.0f, RATE, 4}, Case{1.0f, RATE * 2, 4}, Case{1.0f, RATE / 2, 16}}) {
        AudioMixer mixer(RATE);
        mixer.Play(Clip(1, std::vector<int16_t>(8, 16384), c.clipRate), 1.0f, c.pitch, false);
        std::vector<float> out = Mix(mixer, 32);
        int heard = 0;
        for (int i = 0; i < 32; ++i) {
            heard += out[i * 2] > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(heard, c.framesHeard) << "pitch " << c.pitch << ", clip rate " << c.clipRate;
    }
}

TEST(AudioMixerTest, ChangesReachAVoiceThatIsPlaying) {
    AudioMixer mixer(RATE);
    uint32_t voice = mixer.Play(Half(100), 1.0f, 1.0f, false);
    mixer.SetVolume(voice, 0.25f);
    EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 0.125f);
    mixer.SetPitch(voice, 0.0f);
    // Held still: silent, but still there.
    EXPECT_FLOAT_EQ(Mix(mixer, 4)[0], 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 1);
    mixer.SetPitch(voice, 1.0f);
    mixer.SetLoop(voice, true);
    // Five times the clip's 100 frames: without the loop set above, the voice would have ended.
    Mix(mixer, 500);
    EXPECT_EQ(mixer.voiceCount(), 1);
    mixer.Stop(voice);
    EXPECT_EQ(mixer.voiceCount(), 0);
    // Stopping what is gone, or voice 0, does nothing.
    mixer.Stop(voice);
    mixer.Stop(0);
}

TEST(AudioMixerTest, VoicesAddUpAndTheSumIsClipped) {
    AudioMixer mixer(RATE);
    // Left is +0.5 and right -0.5 in both frames. Three such voices sum to 1.5 and -1.5, which
    // must come out as 1 and -1.
    std::vector<int16_t> stereo = {16384, -16384, 16384, -16384};
    mixer.Play(Clip(2, stereo), 1.0f, 1.0f, true);
    mixer.Play(Clip(2, stereo), 1.0f, 1.0f, true);
    mixer.Play(Clip(2, stereo), 1.0f, 1.0f, true);
    std::vector<float> out = Mix(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST(AudioMixerTest, NothingPlaysWithoutAClip) {
    AudioMixer mixer(RATE);
    // 0 is the id for no voice, so a caller can tell that nothing started.
    EXPECT_EQ(mixer.Play(nullptr, 1.0f, 1.0f, false), 0u);
    EXPECT_EQ(mixer.Play(Clip(1, {}), 1.0f, 1.0f, false), 0u);
    std::vector<float> out = Mix(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}
