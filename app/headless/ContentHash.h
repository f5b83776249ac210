#pragma once
// A fingerprint of a content folder: every file under it, by its path from the root and its
// bytes, hashed in path order (FNV-1a, 64 bits, as 16 hex digits). Two folders with the same
// files give the same hash wherever they are, so a replay can tell whether it is played on the
// content it was recorded with. An unreadable file counts by its name alone.

#include <filesystem>
#include <string>

namespace ContentHash {

std::string Of(const std::filesystem::path& root);

} // namespace ContentHash
