#pragma once
// What the parts of Content share: the spelling rules of a resource path, the reading of one
// JSON content file into a document (with its faults), and the merging of fault lists.

#include "platform/content/Template.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ContentFiles {

// Only the spelling is checked here; whether the file exists is the caller's question.
bool CheckResourcePath(std::string_view path, std::string& error);
// The parsed file, or null with its faults (named by `display`) added to `faults`: unreadable,
// too large, not JSON (with line and column) or nested too deep. A file whose bytes were parsed
// before in this process gets the same document again (ParsedDocuments).
std::shared_ptr<const Json> ParseJsonFile(const std::filesystem::path& file, const std::string& display,
                                          std::vector<std::string>& faults);
// The canonical path of an existing folder (links and dots resolved), as fs::canonical gives it.
// Kept for the process: a folder asked for again costs two status calls, which check that it and
// the kept path are still one directory, instead of a look at every part of the path.
std::filesystem::path CanonicalFolder(const std::filesystem::path& folder, std::error_code& ec);
// Appends the faults `errors` does not hold yet.
void AppendUnique(std::vector<std::string>& errors, const std::vector<std::string>& faults);

} // namespace ContentFiles
