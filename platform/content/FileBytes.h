#pragma once
// Reads a whole file (or a part of it) in one go. Content files are read this way rather than through stream
// iterators, which copy a character at a time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// No content file may be larger: a file past it is refused before any of it is read.
constexpr uintmax_t MAX_CONTENT_FILE_BYTES = 64u * 1024u * 1024u;

// False (and `bytes` left empty) when the file cannot be opened or read, or is larger than
// MAX_CONTENT_FILE_BYTES; `why`, when given, then gets the reason ("cannot be read", "is 70000000
// bytes, more than the 64 MB a content file may hold").
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why = nullptr);
bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                   std::string* why = nullptr);
// The first `most` bytes of a file (all of a shorter one), with the whole file's size in `size`;
// false for the same reasons as ReadFileBytes.
bool ReadFileStart(const std::filesystem::path& file, size_t most, std::vector<uint8_t>& bytes,
                   uintmax_t& size, std::string* why = nullptr);
// Exactly `length` bytes from `offset` on; false when the file cannot be read or holds fewer.
bool ReadFileRange(const std::filesystem::path& file, uintmax_t offset, size_t length,
                   std::vector<uint8_t>& bytes);
