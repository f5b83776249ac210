/*
 * Runs a SoundManager in a small world whose headless audio device records each play, so the tests
 * compare requested clips and volumes instead of listening. Build saves the sound setting, creates
 * the DataManager, then fills in the manager's entries before letting its creation run, and that
 * order matters because creation reads all of them. The tests then call Play, AllSound or the
 * settings toggle and read the outcome from the entries' sources and the device's play list.
 */
#include "template/SoundManager.h"

#include "FlowFixture.h"
#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "template/DataManager.h"

#include <gtest/gtest.h>

using TamberTemplate::DataManager;
using TamberTemplate::Sound;
using TamberTemplate::SoundManager;

namespace {

std::shared_ptr<const AudioClip> Clip(const std::string& name) {
    // A second of silence is enough: nothing here listens, it only checks what was asked.
    return std::make_shared<AudioClip>(name, 1, 8000, std::vector<int16_t>(8000, 0));
}

// One flag drives both loop and playOnAwake, so an entry that starts by itself also repeats, as
// music does. The pitch is deliberately not 1, which shows that it was really copied to the
// source.
Sound Entry(const std::string& name, float volume, bool playOnAwake = false) {
    Sound sound;
    sound.name = name;
    sound.clip = Clip(name + ".wav");
    sound.volume = volume;
    sound.pitch = 1.25f;
    sound.loop = playOnAwake;
    sound.playOnAwake = playOnAwake;
    return sound;
}

struct SoundScene : ::testing::Test {
    World world{FlowWorldOptions(":memory:", PlatformKind::AndroidPlayer)};
    DataManager* data = nullptr;
    SoundManager* sound = nullptr;

    // Creates DataManager with the saved sound setting, then a SoundManager with `entries`.
    void Build(bool soundOn, std::vector<Sound> entries) {
        // Saved before DataManager is created, so that it starts with this setting rather than a
        // default.
        world.store().SetInt("sound", soundOn ? 1 : 0);
        data = &world.CreateEntity("Data").AddComponent<DataManager>();
        // Creation is held back until the entries are in place. RunCreation is what gives them
        // their sources, so entries assigned after it would have none.
        sound = &AddUncreated<SoundManager>(world, "Sound");
        sound->sounds = std::move(entries);
        world.RunCreation(sound->entity());
    }
    HeadlessAudioDevice& device() { return world.System<AudioSystem>().headless(); }
    std::vector<float> Volumes() const {
        std::vector<float> volumes;
        for (const Sound& s : sound->sounds) {
            // No real volume is -1, so an entry without a source fails the comparison instead of
            // crashing the test.
            volumes.push_back(s.source ? s.source->volume() : -1.0f);
        }
        return volumes;
    }
    // What the settings panel's sound button does.
    void Toggle() {
        // The setting must change first, because AllSound takes a mute flag computed from the new
        // value. Starting from on, sound becomes false and AllSound(true) silences everything; in
        // the other order the old state would be applied again.
        data->SetSound(!data->sound);
        sound->AllSound(!DataManager::instance->sound);
    }
};

TEST_F(SoundScene, EachEntryGetsItsOwnSourceOnTheManagersEntity) {
    Build(true, {Entry("coin", 0.4f), Entry("music", 0.7f, true)});
    std::vector<AudioSource*> sources;
    sound->entity().GetComponents(sources);
    // A wrong count has to stop the test, since the loop below indexes two sources.
    ASSERT_EQ(sources.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Sound& entry = sound->sounds[i];
        EXPECT_EQ(entry.source.Get(), sources[i]) << "in array order";
        EXPECT_EQ(sources[i]->clip(), entry.clip);
        EXPECT_FLOAT_EQ(sources[i]->volume(), entry.volume);
        EXPECT_FLOAT_EQ(sources[i]->pitch(), 1.25f);
        EXPECT_EQ(sources[i]->loop(), entry.loop);
        EXPECT_EQ(sources[i]->playOnCreate(), entry.playOnAwake);
    }
    ASSERT_EQ(device().plays().size(), 1u) << "only the sound that plays on creation started";
    EXPECT_EQ(device().plays()[0].clip, "music.wav");
    EXPECT_FLOAT_EQ(device().plays()[0].volume, 0.7f);
}

TEST_F(SoundScene, WithSoundSavedOffEverySourceStartsSilentAndPlaysSilently) {
    Build(false, {Entry("coin", 0.4f), Entry("music", 0.7f, true)});
    EXPECT_EQ(Volumes(), (std::vector<float>{0.0f, 0.0f}));
    sound->Play("coin");
    // One play is the music at creation, the other is the coin. Muting does not suppress a play,
    // it only brings its volume to zero.
    ASSERT_EQ(device().plays().size(), 2u);
    for (const auto& play : device().plays()) {
        EXPECT_EQ(play.volume, 0.0f) << play.clip << " never sounded, not even for a moment";
    }
}

TEST_F(SoundScene, MutingAndUnmutingRestoresEachSourcesOwnVolume) {
    Build(true, {Entry("coin", 0.4f), Entry("music", 0.7f, true), Entry("pop", 1.0f)});
    // Taken while the music plays, so the device can be asked about this same voice after muting
    // and again after unmuting.
    uint32_t musicVoice = sound->sounds[1].source->voice();
    Toggle();
    EXPECT_FALSE(data->sound);
    EXPECT_EQ(world.store().GetInt("sound", -1), 0);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(device().VolumeOf(musicVoice), 0.0f) << "the playing music goes quiet too";
    Toggle();
    // The three volumes differ, so restoring a common value or mixing up the entries would show.
    EXPECT_EQ(Volumes(), (std::vector<float>{0.4f, 0.7f, 1.0f}));
    EXPECT_FLOAT_EQ(device().VolumeOf(musicVoice), 0.7f);
    EXPECT_FLOAT_EQ(sound->sounds[0].volume, 0.4f) << "the configured volume never changes";
}

TEST_F(SoundScene, PlayUsesTheFirstSoundOfThatNameAndReportsAnUnknownOne) {
    Build(true, {Entry("hit", 0.3f), Entry("hit", 0.9f)});
    // Both entries were built with "hit.wav", so the second gets another clip to make the recorded
    // name tell which one played. Its source already exists and needs the new clip as well.
    sound->sounds[1].clip = Clip("other-hit.wav");
    sound->sounds[1].source->SetClip(sound->sounds[1].clip);
    sound->Play("hit");
    ASSERT_EQ(device().plays().size(), 1u);
    EXPECT_EQ(device().plays()[0].clip, "hit.wav");
    EXPECT_TRUE(sound->sounds[0].source->isPlaying());
    EXPECT_FALSE(sound->sounds[1].source->isPlaying());

    LogCapture log;
    // Names match by case: "Hit" finds neither entry, is logged, and the play count stays at 1.
    sound->Play("Hit");
    EXPECT_TRUE(log.Contains("no sound named \"Hit\""));
    EXPECT_EQ(device().plays().size(), 1u);
}

TEST_F(SoundScene, ALaterManagerRemovesItselfAndLeavesTheFirstAsItWas) {
    Build(true, {Entry("coin", 0.4f)});
    // Muting the first manager makes interference visible: if the second one reset it, the volume
    // would be back at 0.4 instead of 0.
    sound->AllSound(true);
    SoundManager& copy = AddUncreated<SoundManager>(world, "Sound copy");
    // This entry would start playing as soon as it had a source, so the empty play list at the end
    // also shows that the copy stopped before setting anything up.
    copy.sounds = {Entry("other", 1.0f, true)};
    world.RunCreation(copy.entity());
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_EQ(SoundManager::instance.Get(), sound);
    EXPECT_EQ(copy.entity().GetComponent<AudioSource>(), nullptr) << "the copy made no sources";
    EXPECT_EQ(Volumes(), std::vector<float>{0.0f});
    EXPECT_TRUE(device().plays().empty());
}

TEST_F(SoundScene, NoSoundsIsFine) {
    Build(false, {});
    sound->AllSound(false);
    EXPECT_EQ(sound->entity().GetComponent<AudioSource>(), nullptr);
}

// Does not use the fixture, because Build creates a DataManager every time. The log capture starts
// before creation, which is when the message is written.
TEST(SoundManagerChecks, WithoutADataManagerSoundStaysOnAndTheSceneOrderIsNamed) {
    LogCapture log;
    World world(FlowWorldOptions(":memory:", PlatformKind::AndroidPlayer));
    SoundManager& sound = AddUncreated<SoundManager>(world, "Sound");
    sound.sounds = {Entry("coin", 0.5f)};
    world.RunCreation(sound.entity());
    EXPECT_TRUE(log.Contains("DataManager before SoundManager"));
    EXPECT_FLOAT_EQ(sound.sounds[0].source->volume(), 0.5f);
}

} // namespace
