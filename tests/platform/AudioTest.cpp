/*
 * Tests audio from file bytes to playback. Small writers put together WAV files from a recipe,
 * sound or damaged, and the clip tests read them from memory, from a file or through the content,
 * beside a short Ogg file. The source tests play a one-second silent clip in a stepped world and
 * ask the headless device which voices sound, how loud, and for how long. The last test exchanges
 * that device for one that only counts calls.
 */
#include "TempContent.h"
#include "WorldFixture.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// WAV numbers are little-endian whatever the machine: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 22050 (0x5622) becomes 22 56 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Reads exactly four characters, so shorter tags need their padding, as in "fmt " with its space.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// The defaults describe a mono 16-bit PCM file at 8000 Hz, and a test changes only what it is
// about. Designated initializers below name the fields in this order, so moving a field breaks
// them.
struct WavRecipe {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    bool extensible = false;
    bool extraChunk = false;
    int32_t dataLengthBias = 0; // a data chunk claiming more bytes than the file has
    uint32_t junkBytes = 0;     // a chunk of this length before the format chunk
};

// Builds everything after the RIFF length first, because that length is the size of the rest.
// Optional chunks come before the format chunk, so a reader has to walk the chunks and cannot rely
// on fixed offsets.
std::vector<uint8_t> MakeWav(const WavRecipe& s) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    if (s.extraChunk) {
        PutTag(body, "LIST");
        // The length leaves out the padding byte: it says 3 while 4 bytes follow, and a reader
        // that skips only 3 loses its place.
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0}); // odd length, padded
    }
    if (s.junkBytes > 0) {
        PutTag(body, "junk");
        Put32(body, s.junkBytes);
        // An odd length gets one more byte, so 10001 becomes 10002. The filler is not zero, so
        // reading it as samples would not pass for silence.
        body.insert(body.end(), s.junkBytes + (s.junkBytes & 1u), 0x55);
    }
    PutTag(body, "fmt ");
    // The extensible form is longer by a 2-byte count and the 22 bytes it counts: 16 + 2 + 22 =
    // 40.
    Put32(body, s.extensible ? 40 : 16);
    // 0xFFFE says that the real format code stands further on, in the first two bytes of the
    // subformat.
    Put16(body, s.extensible ? 0xFFFE : s.format);
    Put16(body, s.channels);
    Put32(body, s.rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
    Put32(body, s.rate * s.channels * s.bits / 8);
    Put16(body, static_cast<uint16_t>(s.channels * s.bits / 8));
    Put16(body, s.bits);
    if (s.extensible) {
        Put16(body, 22);
        Put16(body, s.bits);
        Put32(body, 0);
        Put16(body, s.format);
        // Fills the 16-byte subformat after its 2-byte code; with the valid bits (2) and the
        // channel mask (4) this makes the 22 bytes announced.
        body.insert(body.end(), 14, 0);
    }
    PutTag(body, "data");
    // Only the claimed length is biased. With 4 bytes of data and a bias of 100 the chunk claims
    // 104, while the RIFF length still gives the true size.
    Put32(body, static_cast<uint32_t>(static_cast<int32_t>(s.data.size()) + s.dataLengthBias));
    body.insert(body.end(), s.data.begin(), s.data.end());
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::shared_ptr<const AudioClip> Parse(const std::vector<uint8_t>& bytes, std::string& error) {
    return AudioClip::ParseWav(bytes.data(), bytes.size(), "test", error);
}

TEST(AudioClipTest, ReadsPcmWavFiles) {
    std::string error;
    WavRecipe stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    stereo.extraChunk = true;
    // Four values in two channels make two frames. They cover both ends of the 16-bit range and
    // the sign: 0xFFFF has to come back as -1 and 0x8000 as -32768.
    for (uint16_t v : {0x0001, 0xFFFF, 0x7FFF, 0x8000}) {
        Put16(stereo.data, v);
    }
    auto clip = Parse(MakeWav(stereo), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->samples(), (std::vector<int16_t>{1, -1, 32767, -32768}));
    EXPECT_NEAR(clip->length(), 2.0f / 22050.0f, 1e-9f);

    WavRecipe bytes;
    bytes.bits = 8;
    bytes.extensible = true;
    // 8-bit WAV samples are unsigned with 128 as silence, so each becomes (v - 128) * 256: 0 gives
    // -32768 and 255 gives 32512.
    bytes.data = {0, 128, 255};
    clip = Parse(MakeWav(bytes), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), (std::vector<int16_t>{-32768, 0, 127 * 256})) << "8-bit samples are widened";
}

// Each case departs from a playable file in its own way, and the error has to name that reason,
// not merely be set.
TEST(AudioClipTest, RefusesWhatItCannotPlay) {
    struct Case {
        const char* name;
        WavRecipe desc;
        const char* mentions;
    };
    WavRecipe floats;
    floats.format = 3;
    floats.bits = 32;
    WavRecipe surround;
    surround.channels = 6;
    WavRecipe wide;
    wide.bits = 24;
    WavRecipe cut;
    cut.data = {1, 2, 3, 4};
    cut.dataLengthBias = 100;
    // A header claiming more than 2^31 frames once ended in a negative count.
    WavRecipe endless;
    endless.data = {1, 2, 3, 4};
    // The chunk claims 0x7ffffff4 bytes and has 4, so it is both too long and truncated. The
    // expected message is the one about the limit, which therefore has to be checked first.
    endless.dataLengthBias = 0x7ffffff0;
    const Case cases[] = {
        {"float samples", floats, "PCM"},
        {"six channels", surround, "channels"},
        {"24 bits", wide, "bits"},
        {"truncated", cut, "truncated"},
        {"more than a clip may hold", endless, "more than the 64 MB a clip may hold"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(MakeWav(c.desc), error)) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    // Twelve bytes, enough for RIFF, a length and WAVE, so the text is refused for what it says
    // and not for being short.
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    EXPECT_FALSE(Parse(text, error));
    EXPECT_NE(error.find("not a WAV"), std::string::npos) << error;
}

TEST(AudioClipTest, ContentErrorsNameTheFile) {
    TempContent files;
    Content content(files.root());
    WavRecipe good;
    good.data = {0, 0, 0, 0};
    files.Write("sounds/coin.wav", MakeWav(good));
    // Starts like a WAV file but has no usable chunks, so the fault lies inside the file; the
    // other path has no file at all.
    files.Write("sounds/broken.wav", std::string("RIFF....WAVEjunk"));
    std::string error;
    auto clip = std::static_pointer_cast<const AudioClip>(
        content.LoadAsset(std::type_index(typeid(AudioClip)), "sounds/coin", error));
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "sounds/coin");
    for (const char* path : {"sounds/broken", "sounds/absent"}) {
        error.clear();
        EXPECT_FALSE(content.LoadAsset(std::type_index(typeid(AudioClip)), path, error));
        // Drops the 7 characters of "sounds/", so the error has to contain "broken.wav" or
        // "absent.wav".
        EXPECT_NE(error.find(std::string(path).substr(7) + ".wav"), std::string::npos) << error;
    }
}

// A clip loaded with its samples read when asked for reads only the headers at load; the samples
// it reads later are those of the whole file parsed at once, whatever lies before them. A file
// gone or cut short by then plays silence, and faults in the headers are the same as a parse's.
TEST(AudioClipTest, FileClipsReadTheirSamplesWhenFirstAskedFor) {
    TempContent files;
    std::vector<uint8_t> ramp;
    for (int i = 0; i < 3000; ++i) {
        // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 256 is 1 where
        // byte 0 is 0. Samples read from a wrong offset therefore do not match.
        ramp.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    }
    const struct {
        const char* name;
        WavRecipe recipe;
    } cases[] = {
        {"mono 16-bit", WavRecipe{.data = ramp}},
        {"stereo", WavRecipe{.channels = 2, .data = ramp}},
        {"8-bit", WavRecipe{.bits = 8, .data = ramp}},
        {"extensible with a short chunk first",
         WavRecipe{.data = ramp, .extensible = true, .extraChunk = true}},
        {"a chunk longer than the header read first", WavRecipe{.data = ramp, .junkBytes = 10001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = MakeWav(c.recipe);
        // Each round overwrites the same file, so a clip's samples have to be asked for before the
        // next round begins.
        const std::filesystem::path file = files.Write("sounds/case.wav", bytes);
        std::string error;
        // The last argument puts off reading the samples until samples() is called; the comparison
        // below makes that call.
        auto loaded = AudioClip::LoadWav(file, "case", error, true);
        auto parsed = Parse(bytes, error);
        ASSERT_TRUE(loaded && parsed) << error;
        EXPECT_EQ(loaded->channels(), parsed->channels());
        EXPECT_EQ(loaded->sampleRate(), parsed->sampleRate());
        EXPECT_EQ(loaded->frames(), parsed->frames());
        EXPECT_EQ(loaded->samples(), parsed->samples());
        // Two empty clips would also be equal, so the match above needs this to mean anything.
        EXPECT_FALSE(loaded->samples().empty());
    }

    WavRecipe recipe{.channels = 2, .data = ramp};
    const std::filesystem::path gone = files.Write("sounds/gone.wav", MakeWav(recipe));
    const std::filesystem::path cut = files.Write("sounds/cut.wav", MakeWav(recipe));
    std::string error;
    auto goneClip = AudioClip::LoadWav(gone, "gone", error, true);
    auto cutClip = AudioClip::LoadWav(cut, "cut", error, true);
    auto keptClip = AudioClip::LoadWav(cut, "kept", error);
    ASSERT_TRUE(goneClip && cutClip && keptClip) << error;
    std::filesystem::remove(gone);
    std::vector<uint8_t> shorter = MakeWav(recipe);
    shorter.resize(shorter.size() / 2);
    files.Write("sounds/cut.wav", shorter);
    for (const auto& clip : {goneClip, cutClip}) {
        // The size still follows the headers read at load: 3000 bytes are 1500 samples. The cut
        // file gives silence throughout, not the part of its samples that is left.
        EXPECT_EQ(clip->samples().size(), ramp.size() / 2) << clip->name();
        EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(), [](int16_t v) {
            return v == 0;
        })) << clip->name();
    }

    WavRecipe truncated{.data = ramp, .dataLengthBias = 100};
    const std::filesystem::path bad = files.Write("sounds/bad.wav", MakeWav(truncated));
    std::string parseError;
    ASSERT_FALSE(Parse(MakeWav(truncated), parseError));
    for (bool whenAsked : {false, true}) {
        EXPECT_FALSE(AudioClip::LoadWav(bad, "bad", error, whenAsked));
        // Both ways of loading have to refuse the file at once, with the parser's own message
        // behind the path.
        EXPECT_EQ(error, bad.string() + ": " + parseError);
    }
}

// A quarter second of two tones (440 Hz left, 660 Hz right) at 22050 Hz, made with oggenc -q 0.
std::vector<uint8_t> ToneOgg() {
    // Opened as binary, so no platform translates line ends inside the audio data.
    std::ifstream in(std::string(DRONERUN_SOURCE_DIR) + "/tests/platform/data/tone.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioClipTest, ReadsOggVorbisWhereThereIsNoWav) {
    std::string error;
    auto clip = AudioClip::ParseOgg(ToneOgg(), "tone", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    // A quarter of 22050 is 5512.5, rounded down to whole frames.
    EXPECT_EQ(clip->frames(), 5512);
    EXPECT_FALSE(clip->oggBytes().empty());
    // Decoded on first use: both channels carry their tone, at about the level it was made at.
    const std::vector<int16_t>& samples = clip->samples();
    ASSERT_EQ(samples.size(), 5512u * 2u);
    int peakLeft = 0;
    int peakRight = 0;
    // Left and right samples alternate, so a step of two visits one frame at a time.
    for (size_t i = 0; i < samples.size(); i += 2) {
        peakLeft = std::max(peakLeft, std::abs(static_cast<int>(samples[i])));
        peakRight = std::max(peakRight, std::abs(static_cast<int>(samples[i + 1])));
    }
    // Vorbis is lossy, so the peak is only checked to be near its level; a silent or missing
    // channel would still fail.
    EXPECT_NEAR(peakLeft, 8000, 1500);
    EXPECT_NEAR(peakRight, 8000, 1500);

    std::vector<uint8_t> cut = ToneOgg();
    // Forty bytes end inside the first Ogg page, before the stream's first header is complete.
    cut.resize(40);
    EXPECT_FALSE(AudioClip::ParseOgg(cut, "cut", error));
    EXPECT_FALSE(AudioClip::ParseOgg(MakeWav(WavRecipe{}), "wav", error));

    // Through the content: the WAV file wins where both are there; a damaged Ogg file is named.
    TempContent files;
    Content content(files.root());
    WavRecipe good;
    good.data = {0, 0, 0, 0};
    files.Write("sounds/both.wav", MakeWav(good));
    files.Write("sounds/both.ogg", ToneOgg());
    files.Write("sounds/tone.ogg", ToneOgg());
    files.Write("sounds/broken.ogg", std::string("OggS but not really"));
    auto load = [&](const char* path) {
        // The string is shared by all the loads, so an old message must not pass for a new one.
        error.clear();
        return std::static_pointer_cast<const AudioClip>(
            content.LoadAsset(std::type_index(typeid(AudioClip)), path, error));
    };
    auto both = load("sounds/both");
    ASSERT_TRUE(both) << error;
    // Only a clip made from Ogg keeps Ogg bytes, so this tells which of the two files was read.
    EXPECT_TRUE(both->oggBytes().empty());
    auto tone = load("sounds/tone");
    ASSERT_TRUE(tone) << error;
    EXPECT_EQ(tone->frames(), 5512);
    EXPECT_FALSE(load("sounds/broken"));
    EXPECT_NE(error.find("broken.ogg"), std::string::npos) << error;
}

class AudioSourceTest : public ::testing::Test, public WorldTest {
protected:
    AudioSourceTest() {
        WavRecipe oneSecond;
        oneSecond.rate = 100;
        // 200 bytes are 100 mono 16-bit frames, which at 100 Hz last exactly one second; the
        // timings below count on that.
        oneSecond.data.assign(200, 0);
        std::string error;
        clip = AudioClip::ParseWav(MakeWav(oneSecond).data(), MakeWav(oneSecond).size(), "click", error);
    }

    AudioSource& Source(const std::string& name, bool playOnCreate = false, bool loop = false) {
        Entity& e = world.CreateEntity(name);
        // The entity stays off until the source has its clip and settings. A source that plays on
        // creation would otherwise start before it had a clip.
        e.SetActive(false);
        AudioSource& s = e.AddComponent<AudioSource>();
        s.SetClip(clip);
        s.SetPlayOnCreate(playOnCreate);
        s.SetLoop(loop);
        e.SetActive(true);
        return s;
    }

    HeadlessAudioDevice& device() { return world.System<AudioSystem>().headless(); }

    std::shared_ptr<const AudioClip> clip;
};

TEST_F(AudioSourceTest, PlaysAreRecordedWithTheirSettings) {
    AudioSource& music = Source("music", true, true);
    ASSERT_EQ(device().plays().size(), 1u) << "played on creation";
    EXPECT_EQ(device().plays()[0].clip, "click");
    EXPECT_TRUE(device().plays()[0].loop);

    AudioSource& sfx = Source("sfx");
    EXPECT_EQ(device().plays().size(), 1u);
    sfx.SetVolume(0.4f);
    sfx.SetPitch(1.5f);
    sfx.Play();
    ASSERT_EQ(device().plays().size(), 2u);
    EXPECT_EQ(device().plays()[1].volume, 0.4f);
    EXPECT_EQ(device().plays()[1].pitch, 1.5f);

    // Muting reaches a sound already playing.
    music.SetVolume(0.0f);
    // Asks the device and not the source, since the new volume has to reach the voice that is
    // already sounding.
    EXPECT_EQ(device().VolumeOf(music.voice()), 0.0f);
    music.SetVolume(0.8f);
    EXPECT_EQ(device().VolumeOf(music.voice()), 0.8f);
    sfx.SetVolume(3.0f);
    EXPECT_EQ(sfx.volume(), 1.0f) << "volume is kept to 0..1";
}

TEST_F(AudioSourceTest, SoundsEndWhenTheClipRunsOutInRealTime) {
    AudioSource& once = Source("once");
    AudioSource& loop = Source("loop", false, true);
    AudioSource& fast = Source("fast");
    fast.SetPitch(2.0f);
    // If sounds followed game time, the one-second clip would last four seconds and still be
    // playing at the end.
    Time::SetTimeScale(0.25f);
    for (AudioSource* s : {&once, &loop, &fast}) {
        s->Play();
    }
    // Kept from while the sound plays, so the device can be asked about this very voice after it
    // has ended.
    uint32_t onceVoice = once.voice();

    world.StepSeconds(0.6f);
    EXPECT_FALSE(fast.isPlaying()) << "twice the pitch, half the length";
    EXPECT_TRUE(once.isPlaying()) << "the time scale does not slow sounds";
    // 1.1 s in all: past the end of the single play, while the loop has wrapped round to about 0.1
    // s.
    world.StepSeconds(0.5f);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_FALSE(device().IsSounding(onceVoice));
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_LT(loop.time(), 1.0f);

    loop.Play();
    EXPECT_EQ(loop.time(), 0.0f) << "Play restarts";
    EXPECT_EQ(device().soundingCount(), 1) << "the restarted voice replaced the old one";
}

TEST_F(AudioSourceTest, InactiveSourcesAreSilent) {
    AudioSource& s = Source("ambience", true, true);
    uint32_t voice = s.voice();
    s.entity().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(device().IsSounding(voice));

    LogCapture log;
    s.Play();
    // Still the one play from creation: a source that is switched off refuses to play and logs its
    // name instead.
    EXPECT_EQ(device().plays().size(), 1u);
    EXPECT_TRUE(log.Contains("ambience"));

    s.entity().SetActive(true);
    EXPECT_TRUE(s.isPlaying()) << "plays again when switched back on";
    world.Destroy(s.entity());
    // The step lets the destruction take effect before the device is asked.
    world.Step();
    EXPECT_EQ(device().soundingCount(), 0);
}

TEST_F(AudioSourceTest, EachPlayingSoundAdvancesOnceAFrameUntilItEnds) {
    // Stopped and started again before the frame ends: still one clock, advanced once.
    AudioSource& a = Source("a");
    a.Play();
    a.Stop();
    a.Play();
    world.Step(0.1f);
    // Had the second Play added the source to the running sounds again, the time would be 0.2
    // here.
    EXPECT_FLOAT_EQ(a.time(), 0.1f);

    // Ended, then played again: it must count again and end again.
    world.StepSeconds(1.0f);
    ASSERT_FALSE(a.isPlaying());
    a.Play();
    world.Step(0.05f);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FLOAT_EQ(a.time(), 0.05f);
    world.StepSeconds(1.0f);
    EXPECT_FALSE(a.isPlaying());

    // A source destroyed while playing leaves nothing behind; the others play on.
    AudioSource& doomed = Source("doomed", false, true);
    AudioSource& other = Source("other", false, true);
    doomed.Play();
    other.Play();
    // Destroyed while both are playing. Taking it out of the running sounds must not make the
    // other miss a frame or count one twice, so two steps of 0.1 s have to give 0.2.
    world.Destroy(doomed.entity());
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_TRUE(other.isPlaying());
    EXPECT_FLOAT_EQ(other.time(), 0.2f);
    EXPECT_EQ(device().soundingCount(), 1);
}

// Makes no sound and only counts. The running count doubles as the voice number, so voices start
// at 1 and differ from one another.
class CountingDevice : public AudioDevice {
public:
    uint32_t Play(std::shared_ptr<const AudioClip>, float, float, bool) override { return ++started; }
    void SetVolume(uint32_t, float) override {}
    void SetPitch(uint32_t, float) override {}
    void SetLoop(uint32_t, bool) override {}
    void Stop(uint32_t) override { ++stopped; }
    uint32_t started = 0;
    int stopped = 0;
};

TEST_F(AudioSourceTest, AFrontEndDeviceTakesOver) {
    AudioSource& s = Source("music", true, true);
    CountingDevice speaker;
    world.System<AudioSystem>().SetDevice(&speaker);
    // The music was the first sound of this world, so its headless voice is number 1.
    EXPECT_FALSE(device().IsSounding(1)) << "the headless voice was stopped";
    s.Play();
    EXPECT_EQ(speaker.started, 1u);
    // The speaker is a local object and is gone before the fixture's world, so it has to be taken
    // out here. Removing it stops the voice it was playing, and the source no longer counts as
    // playing.
    world.System<AudioSystem>().SetDevice(nullptr);
    EXPECT_EQ(speaker.stopped, 1);
    EXPECT_FALSE(s.isPlaying());
}

} // namespace
