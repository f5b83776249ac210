#pragma once
// Reads a whole file in one go. Content files are read this way rather than through stream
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
