#pragma once
// Sound data: 16-bit PCM samples, interleaved by channel, loaded from WAV files under content
// ("sounds/coin" is content/sounds/coin.wav). WAV files may be PCM with 8 or 16 bits per sample,
// mono or stereo; 8-bit samples are widened on load. Anything else, or a damaged file, is a
// content error that names the file.

#include "platform/content/TypeRegistry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Content;

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

    // Null with the reason in `error`.
    static std::shared_ptr<const AudioClip> ParseWav(const uint8_t* bytes, size_t size, std::string name,
                                                     std::string& error);
    // Null with the reason, naming the file, in `error`.
    static std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& file, std::string name,
                                                    std::string& error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Sample frames (one sample per channel each).
    int frames() const { return channels_ > 0 ? static_cast<int>(samples_.size()) / channels_ : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }
    // Seconds at pitch 1.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.0f; }

private:
    std::string name_;
    int channels_;
    int sampleRate_;
    std::vector<int16_t> samples_;
};

template <> struct AssetLoader<AudioClip> {
    static std::shared_ptr<const AudioClip> Load(Content& content, const std::string& path,
                                                 std::string& error);
};
