/*
 * Turns WAV and Ogg Vorbis files into clips of 16-bit samples in two stages: a check at load and a
 * conversion on the first call of samples(). At load, WalkWav finds the format and the place of
 * the samples in a WAV file, while ParseOgg asks the decoder for the stream's channels, rate and
 * length. The clip then holds either the file's bytes or, for a WAV read on demand, just its path
 * and an offset. samples() does the rest once per clip, choosing its route by bitsPerSample_ (0
 * means Ogg) and by whether file_ is set. Faults found at load come back as a null clip with a
 * reason, but later ones can only give silence.
 */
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
// Says that the real format stands further on in the format chunk, in the sub-format field;
// WalkWav swaps that in before it tests for PCM.
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// A clip holds at most this much sample data (about 6 minutes of 16-bit stereo at 44.1 kHz), so
// its frame count always fits an int.
constexpr uint32_t MAX_SAMPLE_BYTES = 64u * 1024u * 1024u;
// How much of a WAV file is read at load for its headers; files with more before their samples
// are read whole.
constexpr size_t WAV_HEADER_READ = 4096;

// Puts the value together byte by byte, low byte first, so neither the alignment of `p` nor the
// machine's byte order matters: 0x34 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is made unsigned 32-bit before its shift; as an int, a top byte of 0x80 or more would
// be shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

// frames_ is declared before samples_ and so is set first, while `samples` still has its size;
// swapping the two members would count an emptied vector. An incomplete last frame is not counted:
// 5 stereo samples give 2 frames.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate),
      frames_(channels > 0 ? static_cast<int>(samples.size()) / channels : 0), samples_(std::move(samples)) {
    // Without this, the first samples() call would run the conversion on an empty data_ and read
    // past its end.
    std::call_once(widened_, [] {}); // already samples: samples() has nothing to do
}

// Also serves Ogg clips, which pass 0 bits and offset 0. file_ stays empty, which tells samples()
// that the bytes are already in memory.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, int bitsPerSample, int frames,
                     std::vector<uint8_t> data, size_t offset)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), bitsPerSample_(bitsPerSample),
      frames_(frames), data_(std::move(data)), offset_(offset) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, int bitsPerSample, int frames,
                     std::filesystem::path file, size_t offset)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), bitsPerSample_(bitsPerSample),
      frames_(frames), offset_(offset), file_(std::move(file)) {}

// Threads that ask at the same time wait for the one doing the conversion, then share its result.
// samples_ does not change after that, so the reference holds for as long as the clip lives.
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
            // The vector is sized from the frame count measured at load and filled with zeros
            // first, so a decode that comes out shorter leaves a silent tail and a longer one is
            // cut off. frames() and samples() therefore agree in either case.
            samples_.assign(count, 0);
            if (frames > 0 && decoded != nullptr && channels == channels_) {
                std::memcpy(samples_.data(), decoded,
                            std::min(count, static_cast<size_t>(frames) * channels) * sizeof(int16_t));
            }
            // The decoder allocates this buffer with malloc and leaves it to the caller; on
            // failure it is still null, which free accepts.
            std::free(decoded);
            // data_ is left as it is on this route, because oggBytes() hands it out by reference.
            return;
        }
        const size_t width = static_cast<size_t>(bitsPerSample_ / 8);
        // This read brings in the sample bytes alone, so they start at 0 in data_; a clip built
        // from a whole file has them at offset_ instead.
        if (!file_.empty() && !ReadFileRange(file_, offset_, count * width, data_)) {
            // The file was checked when it was loaded; gone or cut short since, it plays silence.
            samples_.assign(count, 0);
            data_ = {};
            return;
        }
        const uint8_t* body = data_.data() + (file_.empty() ? offset_ : 0);
        samples_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // 8-bit WAV samples are unsigned with silence at 128, so they are centred before
            // scaling: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. 16-bit ones are
            // already signed and need only their two bytes joined.
            samples_[i] = bitsPerSample_ == 8 ? static_cast<int16_t>((static_cast<int>(body[i]) - 128) * 256)
                                              : static_cast<int16_t>(U16(body + i * 2));
        }
        data_ = {};
    });
    return samples_;
}

// Copies the caller's bytes, since the clip keeps its buffer until the samples are asked for.
std::shared_ptr<const AudioClip> AudioClip::ParseWav(const uint8_t* bytes, size_t size, std::string name,
                                                     std::string& error) {
    return ParseWav(std::vector<uint8_t>(bytes, bytes + size), std::move(name), error);
}

namespace {

// Where a WAV file's samples lie and what they are.
struct WavLayout {
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    size_t frames = 0;
    // Counted from the start of the file, so it holds for the whole buffer and for a later read
    // from disk alike.
    size_t offset = 0;
};

// `out` is filled only with Found and `error` only with Fault; NeedsMore leaves both alone, so the
// caller can start again with more bytes.
enum class WavWalk { Found, Fault, NeedsMore };

// Walks the chunks of a WAV file of `size` bytes of which the first `have` are at `bytes`, up to
// the sample data. NeedsMore when a chunk it must read lies past what it has.
WavWalk WalkWav(const uint8_t* bytes, size_t have, size_t size, WavLayout& out, std::string& error) {
    if (size < 12 || have < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return WavWalk::Fault;
    }
    bool haveFormat = false;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        // Cannot happen when `have` equals `size`, which is why ParseWav may treat everything but
        // Found as a fault with its reason set.
        if (at + 8 > have) {
            return WavWalk::NeedsMore;
        }
        const uint8_t* chunk = bytes + at;
        uint32_t length = U32(chunk + 4);
        const uint8_t* body = chunk + 8;
        // Cannot wrap below zero, as the loop condition has made sure that the 8-byte chunk header
        // fits in the file.
        size_t available = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) {
                error = "damaged format chunk";
                return WavWalk::Fault;
            }
            // Fields are read no further than byte 26 of the chunk, so a longer one need not be
            // present in full.
            if (at + 8 + std::min<size_t>(length, 26) > have) {
                return WavWalk::NeedsMore;
            }
            uint16_t format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            // An extensible chunk too short to hold the sub-format keeps its own code and is
            // refused just below.
            if (format == FORMAT_EXTENSIBLE && length >= 26) {
                format = U16(body + 24); // the first two bytes of the sub-format GUID
            }
            if (format != FORMAT_PCM) {
                error = "unsupported sample format " + std::to_string(format) + " (only PCM is read)";
                return WavWalk::Fault;
            }
            if (channels != 1 && channels != 2) {
                error = std::to_string(channels) + " channels (only mono and stereo are read)";
                return WavWalk::Fault;
            }
            if (bits != 8 && bits != 16) {
                error = std::to_string(bits) + " bits per sample (only 8 and 16 are read)";
                return WavWalk::Fault;
            }
            // The widening steps through tightly packed samples, so a frame must be exactly that
            // size: 4 bytes for 16-bit stereo.
            if (rate == 0 || blockAlign != channels * bits / 8) {
                error = "inconsistent format chunk";
                return WavWalk::Fault;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame count below divides by `bits / 8` and `channels`, which are still zero
            // until a format chunk has passed its checks.
            if (!haveFormat) {
                error = "sample data before the format chunk";
                return WavWalk::Fault;
            }
            if (length > MAX_SAMPLE_BYTES) {
                error = "its header gives " + std::to_string(length) +
                        " bytes of samples, more than the 64 MB a clip may hold";
                return WavWalk::Fault;
            }
            // Measured against the file's size, not against `have`: the samples themselves may lie
            // beyond the bytes at hand, and a cut-off file is still noticed.
            if (length > available) {
                error = "truncated sample data (" + std::to_string(available) + " of " +
                        std::to_string(length) + " bytes)";
                return WavWalk::Fault;
            }
            out.channels = channels;
            out.bits = bits;
            out.rate = rate;
            // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, hence 2
            // frames, and the last 2 bytes are never read.
            out.frames = length / (bits / 8) / channels;
            out.offset = at + 8;
            return WavWalk::Found;
        }
        // Chunks are padded to an even length.
        at += 8 + static_cast<size_t>(length) + (length & 1u);
    }
    error = haveFormat ? "no sample data" : "no format chunk";
    return WavWalk::Fault;
}

} // namespace

// The layout holds an offset and no pointers, so it stays valid when the buffer moves into the
// clip.
std::shared_ptr<const AudioClip> AudioClip::ParseWav(std::vector<uint8_t> file, std::string name,
                                                     std::string& error) {
    WavLayout layout;
    if (WalkWav(file.data(), file.size(), file.size(), layout, error) != WavWalk::Found) {
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), layout.channels, static_cast<int>(layout.rate),
                                             layout.bits, static_cast<int>(layout.frames), std::move(file),
                                             layout.offset);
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
    // The stream reads straight from `file`'s buffer, so it is closed before that buffer passes to
    // the clip.
    stb_vorbis_close(stream);
    if (info.channels != 1 && info.channels != 2) {
        error = std::to_string(info.channels) + " channels (only mono and stereo are read)";
        return nullptr;
    }
    // The decoder also gives a length of 0 when it cannot work one out, so such streams are
    // refused here too.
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
                                                    std::string& error, bool samplesWhenAsked) {
    std::string reason;
    if (!samplesWhenAsked) {
        return ReadWholeWav(file, std::move(name), error);
    }
    // The headers are checked now, from the start of the file; the samples are read when first
    // asked for, so a run that never mixes never reads them.
    std::vector<uint8_t> start;
    uintmax_t size = 0;
    if (std::string why; !ReadFileStart(file, WAV_HEADER_READ, start, size, &why)) {
        error = file.string() + ": " + why;
        return nullptr;
    }
    WavLayout layout;
    // The walk is given the true file size beside the short start, so truncated samples are found
    // now without being read.
    switch (WalkWav(start.data(), start.size(), static_cast<size_t>(size), layout, reason)) {
    case WavWalk::Found:
        return std::make_shared<const AudioClip>(std::move(name), layout.channels,
                                                 static_cast<int>(layout.rate), layout.bits,
                                                 static_cast<int>(layout.frames), file, layout.offset);
    case WavWalk::Fault:
        error = file.string() + ": " + reason;
        return nullptr;
    // For example, a 16-byte format chunk and then a 5000-byte chunk put the next header at 12 +
    // 24 + 5008 = 5044, past the 4096 bytes read.
    case WavWalk::NeedsMore:
        break;
    }
    // Long chunks before the samples: the whole file, as it is.
    return ReadWholeWav(file, std::move(name), error);
}

std::shared_ptr<const AudioClip> AudioClip::ReadWholeWav(const std::filesystem::path& file, std::string name,
                                                         std::string& error) {
    std::string reason;
    std::vector<uint8_t> bytes;
    if (std::string why; !ReadFileBytes(file, bytes, &why)) {
        error = file.string() + ": " + why;
        return nullptr;
    }
    auto clip = ParseWav(std::move(bytes), std::move(name), reason);
    if (!clip) {
        error = file.string() + ": " + reason;
    }
    return clip;
}

// A WAV file that is found but faulty ends the search: the Ogg file is tried only when no WAV path
// resolves.
std::shared_ptr<const AudioClip> AssetLoader<AudioClip>::Load(Content& content, const std::string& path,
                                                              std::string& error) {
    std::filesystem::path file;
    if (content.Resolve(path, ".wav", file, error)) {
        return AudioClip::LoadWav(file, path, error, content.soundsReadWhenPlayed());
    }
    // Kept apart so that, when neither file is found, the caller gets the message about the WAV
    // file.
    std::string oggError;
    if (content.Resolve(path, ".ogg", file, oggError)) {
        // Drops the message left by the failed WAV look-up, so a clip that loads from Ogg does not
        // come with an error.
        error.clear();
        return AudioClip::LoadOgg(file, path, error);
    }
    return nullptr;
}
