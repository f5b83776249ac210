/*
 * Holds driver-made program binaries in a map keyed by source hash and moves the whole set to and
 * from one file. Load checks the magic, checksum, driver and lengths before it fills the map, so a
 * rejected file leaves it empty. Store and Forget edit the map and mark it changed, and Save
 * writes only when that mark is set. Put and Reader are the two halves of the file format, so
 * field widths in Save and Load must change together.
 */
#include "app/render/GlProgramCache.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::string_view MAGIC = "dronerun programs 1\n";
// No program binary is this large; a length beyond it means the file is damaged.
constexpr uint64_t MAX_BINARY_BYTES = 64u << 20;

// The 64-bit product wraps on overflow, as FNV-1a intends. Empty input returns the starting value.
uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t hash = 14695981039346656037ull) {
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

// Writes the low byte first whatever the machine's byte order: 0x0102 in 4 bytes becomes 02 01 00
// 00. Bits above the given width are dropped.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Reads little-endian numbers and byte runs from a buffer, failing once it runs out.
struct Reader {
    // Held by reference, so the buffer must outlive the reader.
    const std::vector<uint8_t>& in;
    size_t at = 0;
    bool ok = true;

    uint64_t Take(int bytes) {
        // Comparing with what is left, instead of adding to the position, cannot overflow while
        // the position stays within the buffer. A failure sticks, so callers can read several
        // fields and test ok once.
        if (!ok || in.size() - at < static_cast<size_t>(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Widened before the shift, because a byte promotes only to int and shifts here reach
            // 56 bits.
            value |= static_cast<uint64_t>(in[at + i]) << (8 * i);
        }
        at += static_cast<size_t>(bytes);
        return value;
    }
    std::vector<uint8_t> Bytes(uint64_t count) {
        // The count comes from the file, so it is checked before anything is allocated for it.
        if (!ok || count > MAX_BINARY_BYTES || in.size() - at < count) {
            ok = false;
            return {};
        }
        std::vector<uint8_t> bytes(in.begin() + static_cast<std::ptrdiff_t>(at),
                                   in.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        return bytes;
    }
};

} // namespace

GlProgramCache::GlProgramCache(std::filesystem::path file, std::string driverIdentity)
    : file_(std::move(file)), driver_(std::move(driverIdentity)) {}

std::filesystem::path GlProgramCache::DefaultFile() {
    std::filesystem::path root;
    // A relative path counts as unset and the next choice is tried. The empty path returned at the
    // end makes Load and Save do nothing with the disk.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        root = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        root = std::filesystem::path(home) / ".cache";
    } else {
        return {};
    }
    return root / "dronerun" / "programs.bin";
}

std::string GlProgramCache::CurrentDriver() {
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    return text(GL_VENDOR) + " | " + text(GL_RENDERER) + " | " + text(GL_VERSION);
}

bool GlProgramCache::DriverHasBinaries() {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

uint64_t GlProgramCache::Key(std::string_view source) {
    return Fnv1a(reinterpret_cast<const uint8_t*>(source.data()), source.size());
}

bool GlProgramCache::Load() {
    // Cleared first, so every early return below leaves an empty cache.
    entries_.clear();
    changed_ = false;
    if (file_.empty()) {
        return false;
    }
    std::ifstream stream(file_, std::ios::binary);
    if (!stream) {
        return false;
    }
    const std::vector<uint8_t> in((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Layout: magic, driver (length, text), entry count, entries (key, format, length, bytes),
    // and a hash of everything before it.
    if (in.size() < MAGIC.size() + 8 || std::memcmp(in.data(), MAGIC.data(), MAGIC.size()) != 0) {
        return false;
    }
    // The size check above keeps this subtraction from wrapping; the reader starts on the trailing
    // 8-byte hash.
    Reader checksum{in, in.size() - 8};
    if (checksum.Take(8) != Fnv1a(in.data(), in.size() - 8)) {
        return false;
    }
    // Without the hash, entry data cannot run into it, and a complete parse ends exactly at the
    // body's end.
    const std::vector<uint8_t> body(in.begin(), in.end() - 8);
    Reader r{body, MAGIC.size()};
    const std::vector<uint8_t> driver = r.Bytes(r.Take(4));
    if (!r.ok || std::string(driver.begin(), driver.end()) != driver_) {
        return false;
    }
    const uint64_t count = r.Take(4);
    std::unordered_map<uint64_t, Binary> entries;
    // Testing ok here stops a large count as soon as the bytes run out.
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        const uint64_t key = r.Take(8);
        Binary binary;
        binary.format = static_cast<GLenum>(r.Take(4));
        binary.data = r.Bytes(r.Take(4));
        entries[key] = std::move(binary);
    }
    // Leftover bytes are refused as well as missing ones.
    if (!r.ok || r.at != body.size()) {
        return false;
    }
    entries_ = std::move(entries);
    return true;
}

bool GlProgramCache::Save(std::string& error) {
    if (!changed_ || file_.empty()) {
        return true;
    }
    std::vector<uint8_t> out(MAGIC.begin(), MAGIC.end());
    Put(out, driver_.size(), 4);
    out.insert(out.end(), driver_.begin(), driver_.end());
    Put(out, entries_.size(), 4);
    for (const auto& [key, binary] : entries_) {
        Put(out, key, 8);
        Put(out, binary.format, 4);
        Put(out, binary.data.size(), 4);
        out.insert(out.end(), binary.data.begin(), binary.data.end());
    }
    // The hash is worked out before Put appends to the buffer, so it covers everything but itself.
    Put(out, Fnv1a(out.data(), out.size()), 8);

    std::error_code ec;
    // The result is not tested: if the directory is missing, opening the temporary file fails and
    // is reported below.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The process number keeps two running copies off each other's file. It sits beside the target
    // because a rename works within one filesystem.
    const std::filesystem::path temporary = file_.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!stream) {
            error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file_, ec);
    if (ec) {
        // The message is built before the removal, which overwrites ec. The changed mark stays
        // set, so a later Save tries again.
        error = "cannot replace " + file_.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    changed_ = false;
    return true;
}

// The pointer is good until that entry is forgotten or Load clears the map; Store on the same key
// changes what it points to.
const GlProgramCache::Binary* GlProgramCache::Find(uint64_t key) const {
    auto it = entries_.find(key);
    return it != entries_.end() ? &it->second : nullptr;
}

void GlProgramCache::Store(uint64_t key, Binary binary) {
    entries_[key] = std::move(binary);
    changed_ = true;
}

void GlProgramCache::Forget(uint64_t key) {
    // The erase stands on the left so that it runs even when changed_ is already true.
    changed_ = entries_.erase(key) > 0 || changed_;
}
