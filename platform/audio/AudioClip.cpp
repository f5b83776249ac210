#include "platform/audio/AudioClip.h"

#include "platform/content/Content.h"
#include "platform/content/FileBytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

AssetRegistration<AudioClip> registration;

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// A clip holds at most this much sample data (about 6 minutes of 16-bit stereo at 44.1 kHz), so
// its frame count always fits an int.
constexpr uint32_t MAX_SAMPLE_BYTES = 64u * 1024u * 1024u;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate),
      frames_(channels > 0 ? static_cast<int>(samples.size()) / channels : 0), samples_(std::move(samples)) {
    std::call_once(widened_, [] {}); // already samples: samples() has nothing to do
}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, int bitsPerSample, int frames,
                     std::vector<uint8_t> data, size_t offset)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), bitsPerSample_(bitsPerSample),
      frames_(frames), data_(std::move(data)), offset_(offset) {}

const std::vector<int16_t>& AudioClip::samples() const {
    std::call_once(widened_, [this] {
        const size_t count = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
        if (bitsPerSample_ == 0) {
            // The stream was checked when it was loaded; should it still fail, it plays silence.
            int channels = 0;
            int rate = 0;
            short* decoded = nullptr;
            const int frames = stb_vorbis_decode_memory(data_.data(), static_cast<int>(data_.size()),
                                                        &channels, &rate, &decoded);
            samples_.assign(count, 0);
            if (frames > 0 && decoded != nullptr && channels == channels_) {
                std::memcpy(samples_.data(), decoded,
                            std::min(count, static_cast<size_t>(frames) * channels) * sizeof(int16_t));
            }
            std::free(decoded);
            return;
        }
        const uint8_t* body = data_.data() + offset_;
        samples_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            samples_[i] = bitsPerSample_ == 8 ? static_cast<int16_t>((static_cast<int>(body[i]) - 128) * 256)
                                              : static_cast<int16_t>(U16(body + i * 2));
        }
        data_ = {};
    });
    return samples_;
}

std::shared_ptr<const AudioClip> AudioClip::ParseWav(const uint8_t* bytes, size_t size, std::string name,
                                                     std::string& error) {
    return ParseWav(std::vector<uint8_t>(bytes, bytes + size), std::move(name), error);
}

std::shared_ptr<const AudioClip> AudioClip::ParseWav(std::vector<uint8_t> file, std::string name,
                                                     std::string& error) {
    const uint8_t* bytes = file.data();
    const size_t size = file.size();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    bool haveFormat = false;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = bytes + at;
        uint32_t length = U32(chunk + 4);
        const uint8_t* body = chunk + 8;
        size_t available = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) {
                error = "damaged format chunk";
                return nullptr;
            }
            uint16_t format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            if (format == FORMAT_EXTENSIBLE && length >= 26) {
                format = U16(body + 24); // the first two bytes of the sub-format GUID
            }
            if (format != FORMAT_PCM) {
                error = "unsupported sample format " + std::to_string(format) + " (only PCM is read)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                error = std::to_string(channels) + " channels (only mono and stereo are read)";
                return nullptr;
            }
            if (bits != 8 && bits != 16) {
                error = std::to_string(bits) + " bits per sample (only 8 and 16 are read)";
                return nullptr;
            }
            if (rate == 0 || blockAlign != channels * bits / 8) {
                error = "inconsistent format chunk";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "sample data before the format chunk";
                return nullptr;
            }
            if (length > MAX_SAMPLE_BYTES) {
                error = "its header gives " + std::to_string(length) +
                        " bytes of samples, more than the 64 MB a clip may hold";
                return nullptr;
            }
            if (length > available) {
                error = "truncated sample data (" + std::to_string(available) + " of " +
                        std::to_string(length) + " bytes)";
                return nullptr;
            }
            const size_t frames = length / (bits / 8) / channels;
            const size_t offset = static_cast<size_t>(body - bytes);
            return std::make_shared<const AudioClip>(std::move(name), channels, static_cast<int>(rate), bits,
                                                     static_cast<int>(frames), std::move(file), offset);
        }
        // Chunks are padded to an even length.
        at += 8 + static_cast<size_t>(length) + (length & 1u);
    }
    error = haveFormat ? "no sample data" : "no format chunk";
    return nullptr;
}

const std::vector<uint8_t>& AudioClip::oggBytes() const {
    static const std::vector<uint8_t> none;
    return bitsPerSample_ == 0 ? data_ : none;
}

std::shared_ptr<const AudioClip> AudioClip::ParseOgg(std::vector<uint8_t> file, std::string name,
                                                     std::string& error) {
    int failure = 0;
    stb_vorbis* stream =
        stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &failure, nullptr);
    if (stream == nullptr) {
        error = "not an Ogg Vorbis file, or a damaged one (decoder error " + std::to_string(failure) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(stream);
    const unsigned frames = stb_vorbis_stream_length_in_samples(stream);
    stb_vorbis_close(stream);
    if (info.channels != 1 && info.channels != 2) {
        error = std::to_string(info.channels) + " channels (only mono and stereo are read)";
        return nullptr;
    }
    if (info.sample_rate == 0 || frames == 0) {
        error = "no samples in the stream";
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), info.channels,
                                             static_cast<int>(info.sample_rate), 0, static_cast<int>(frames),
                                             std::move(file), 0);
}

std::shared_ptr<const AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file, std::string name,
                                                    std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    std::string reason;
    auto clip = ParseOgg(std::move(bytes), std::move(name), reason);
    if (!clip) {
        error = file.string() + ": " + reason;
    }
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string name,
                                                    std::string& error) {
    std::vector<uint8_t> bytes;
    if (std::string why; !ReadFileBytes(file, bytes, &why)) {
        error = file.string() + ": " + why;
        return nullptr;
    }
    std::string reason;
    auto clip = ParseWav(std::move(bytes), std::move(name), reason);
    if (!clip) {
        error = file.string() + ": " + reason;
    }
    return clip;
}

std::shared_ptr<const AudioClip> AssetLoader<AudioClip>::Load(Content& content, const std::string& path,
                                                              std::string& error) {
    std::filesystem::path file;
    if (content.Resolve(path, ".wav", file, error)) {
        return AudioClip::LoadWav(file, path, error);
    }
    std::string oggError;
    if (content.Resolve(path, ".ogg", file, oggError)) {
        error.clear();
        return AudioClip::LoadOgg(file, path, error);
    }
    return nullptr;
}
