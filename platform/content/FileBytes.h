#pragma once
// Reads a whole file (or a part of it) in one go. Content files are read this way rather than through stream
// iterators, which copy a character at a time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One version of a file as the system describes it: which file (device and inode), its size and
// when its bytes and its status last changed; with the time it was taken. Two stamps of the same
// file that agree in all of these stand for the same bytes once the file had settled when the
// first was taken (see Settled).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    // The system clock when the file was looked at.
    int64_t takenNs = 0;

    // The same file, size and change times (the time taken aside).
    bool SameVersion(const FileStamp& other) const;
    // Whether its last change came well before it was looked at. A file system keeps its times to
    // a tick of its own clock (up to 2 s on some), so a file written again within the tick it was
    // read in may keep the same times with other bytes; one whose times are older than that can
    // only change by moving them on.
    bool Settled() const;
    static constexpr int64_t SETTLE_NS = 3'000'000'000;
};

// No content file may be larger: a file past it is refused before any of it is read.
constexpr uintmax_t MAX_CONTENT_FILE_BYTES = 64u * 1024u * 1024u;

// False (and `bytes` left empty) when the file cannot be opened or read, or is larger than
// MAX_CONTENT_FILE_BYTES; `why`, when given, then gets the reason ("cannot be read", "is 70000000
// bytes, more than the 64 MB a content file may hold"). Small files that had settled (see
// FileStamp) are kept for the process: one read again unchanged is handed out after a single
// status call.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why = nullptr);
bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                   std::string* why = nullptr);
// Same, but always from the file itself, with the stamp it was read with (taken from the open
// file before its bytes are read): for callers that keep what they read along with that stamp.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why, FileStamp& stamp);
// The file's stamp now (links followed), in one status call; false when there is no such file.
bool StampFile(const std::filesystem::path& file, FileStamp& stamp);
// The first `most` bytes of a file (all of a shorter one), with the whole file's size in `size`;
// false for the same reasons as ReadFileBytes.
bool ReadFileStart(const std::filesystem::path& file, size_t most, std::vector<uint8_t>& bytes,
                   uintmax_t& size, std::string* why = nullptr);
// Exactly `length` bytes from `offset` on; false when the file cannot be read or holds fewer.
bool ReadFileRange(const std::filesystem::path& file, uintmax_t offset, size_t length,
                   std::vector<uint8_t>& bytes);
