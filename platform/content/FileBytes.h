#pragma once
// Reads a whole file in one go. Content files are read this way rather than through stream
// iterators, which copy a character at a time.

#include <filesystem>
#include <string>
#include <vector>

// False (and `bytes` left empty) when the file cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes);
bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes);
