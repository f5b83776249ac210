#pragma once
// Sound data: 16-bit PCM samples, interleaved by channel, loaded from WAV files under content
// ("sounds/coin" is content/sounds/coin.wav), or, where there is no WAV file, from an Ogg Vorbis
// file of the same name (the browser build ships its sounds compressed). WAV files may be PCM
// with 8 or 16 bits per sample, mono or stereo; 8-bit samples are widened. Anything else, or a
// damaged file, is a content error that names the file, found when the file is loaded.
//
// A clip read from a file keeps the file's bytes as they are and widens (or decodes) them into
// samples the first time they are asked for (from any thread, the audio device's included):
// headless runs never mix, so they never pay for it. Where the content says sounds are read when
// played (a sim's), a WAV clip is checked from its headers alone and reads its sample bytes then
// too; a file gone or cut short by then plays silence. A device that decodes by itself (the
// browser's) takes the Ogg bytes instead.

#include "platform/content/TypeRegistry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Content;

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
    // Samples still as WAV bytes: `data` holds `frames` sample frames of 8 or 16 bits, read from
    // `data` starting at byte `offset` (the file's own buffer, kept whole to avoid a copy).
    AudioClip(std::string name, int channels, int sampleRate, int bitsPerSample, int frames,
              std::vector<uint8_t> data, size_t offset);
    // Samples still in a WAV file, `frames` sample frames from byte `offset` on: read from the file
    // the first time they are asked for.
    AudioClip(std::string name, int channels, int sampleRate, int bitsPerSample, int frames,
              std::filesystem::path file, size_t offset);

    // Null with the reason in `error`.
    static std::shared_ptr<const AudioClip> ParseWav(const uint8_t* bytes, size_t size, std::string name,
                                                     std::string& error);
    static std::shared_ptr<const AudioClip> ParseWav(std::vector<uint8_t> bytes, std::string name,
                                                     std::string& error);
    // Null with the reason, naming the file, in `error`. With `samplesWhenAsked` only the
    // headers are read now and checked; the samples are read from the file when first asked for.
    static std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& file, std::string name,
                                                    std::string& error, bool samplesWhenAsked = false);
    // Ogg Vorbis, mono or stereo: the stream is checked and measured now, decoded on first use.
    static std::shared_ptr<const AudioClip> ParseOgg(std::vector<uint8_t> bytes, std::string name,
                                                     std::string& error);
    static std::shared_ptr<const AudioClip> LoadOgg(const std::filesystem::path& file, std::string name,
                                                    std::string& error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Sample frames (one sample per channel each).
    int frames() const { return frames_; }
    const std::vector<int16_t>& samples() const;
    // The Ogg Vorbis file a clip was read from; empty for other clips.
    const std::vector<uint8_t>& oggBytes() const;
    // Seconds at pitch 1.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.0f; }

private:
    static std::shared_ptr<const AudioClip> ReadWholeWav(const std::filesystem::path& file, std::string name,
                                                         std::string& error);

    std::string name_;
    int channels_;
    int sampleRate_;
    // 0: the data is an Ogg Vorbis file.
    int bitsPerSample_ = 16;
    int frames_;
    mutable std::vector<uint8_t> data_;
    size_t offset_ = 0;
    // Set for a clip whose samples are still only in its file.
    std::filesystem::path file_;
    mutable std::vector<int16_t> samples_;
    mutable std::once_flag widened_;
};

template <> struct AssetLoader<AudioClip> {
    static std::shared_ptr<const AudioClip> Load(Content& content, const std::string& path,
                                                 std::string& error);
};
