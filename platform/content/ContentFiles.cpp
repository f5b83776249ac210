/*
 * Checks how resource paths are spelt, turns JSON files into shared documents and merges fault
 * lists. A parse tries the cheapest source first: a document already held by ParsedDocuments, then
 * the bytes just read looked up there, then the quick parser, then nlohmann's. Bad JSON comes back
 * as fault text and a null document, not as an exception. CanonicalFolder keeps its results in a
 * map for the whole process, guarded by a mutex.
 */
#include "platform/content/ContentFiles.h"

#include "platform/content/FileBytes.h"
#include "platform/content/JsonDepth.h"
#include "platform/content/JsonQuickParser.h"
#include "platform/content/ParsedDocuments.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Line and column (from 1) of the byte at `offset`.
std::pair<int, int> LineColumn(const std::string& text, size_t offset) {
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Whether both paths name one existing directory (one look when they are spelt alike).
bool SameDirectory(const fs::path& a, const fs::path& b) {
    struct stat first {};
    if (::stat(a.c_str(), &first) != 0 || !S_ISDIR(first.st_mode)) {
        return false;
    }
    if (a.native() == b.native()) {
        return true;
    }
    struct stat second {};
    // An inode number is unique only within one device, so both are compared. stat follows links,
    // so a link and its target count as one directory.
    return ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

namespace ContentFiles {

fs::path CanonicalFolder(const fs::path& folder, std::error_code& ec) {
    static std::mutex mutex;
    static std::unordered_map<std::string, fs::path> known;
    ec.clear();
    fs::path kept;
    {
        // The path is copied out so that the lock is not held during the file system calls below;
        // another thread may change the map meanwhile.
        std::lock_guard lock(mutex);
        if (auto it = known.find(folder.native()); it != known.end()) {
            kept = it->second;
        }
    }
    // Still the same directory: the kept spelling stands (one that now runs through a new link
    // to that same directory keeps its old, still valid, spelling).
    if (!kept.empty() && SameDirectory(folder, kept)) {
        return kept;
    }
    fs::path resolved = fs::canonical(folder, ec);
    if (ec) {
        return {};
    }
    std::lock_guard lock(mutex);
    // Overwrites an entry that no longer matches its folder.
    known[folder.native()] = resolved;
    return resolved;
}

bool CheckResourcePath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "an empty resource path";
        return false;
    }
    if (path.find('\\') != std::string_view::npos) {
        error = "a resource path uses '/' between folders, never '\\'";
        return false;
    }
    // On this system a path is absolute exactly when it starts with '/'; elsewhere ask the
    // library (drive letters and the like).
#ifdef _WIN32
    const bool absolute = path.front() == '/' || fs::path(std::string(path)).is_absolute();
#else
    const bool absolute = path.front() == '/';
#endif
    if (absolute) {
        error = "an absolute path is not a resource path (paths are relative to the content root)";
        return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // For "a/b/" the segments are "a", "b" and, with start at 4 (the size of the path), an
        // empty one, which is refused.
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty()) {
            error = "a resource path has no empty segments (\"a//b\" or a trailing '/')";
            return false;
        }
        if (segment == "..") {
            error = "\"..\" would climb out of the content root";
            return false;
        }
        if (segment == ".") {
            error = "a resource path has no \".\" segments";
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::shared_ptr<const Json> ParseJsonFile(const fs::path& file, const std::string& display,
                                          std::vector<std::string>& faults) {
    ParsedDocuments& parsed = ParsedDocuments::Instance();
    const std::string key = file.string();
    if (std::shared_ptr<const Json> document = parsed.FindUnchanged(key)) {
        return document;
    }
    std::string text;
    FileStamp stamp;
    if (std::string why; !ReadFileBytes(file, text, &why, stamp)) {
        faults.push_back(display + ": " +
                         (why == "cannot be read" ? std::string("cannot read the file") : why));
        return nullptr;
    }
    // Bytes that were parsed before give the same document again. Content::ReusableTemplate
    // compares these pointers, so an equal but fresh document would make it parse anew.
    if (std::shared_ptr<const Json> document = parsed.Find(key, text, &stamp)) {
        return document;
    }
    // Most files are read by the quick parser, which also keeps to the depth limit; whatever it
    // leaves (a fault above all) goes through nlohmann's parser, whose messages name the fault.
    if (auto quick = std::make_shared<Json>(); JsonQuickParser::Parse(text, *quick)) {
        std::shared_ptr<const Json> document = std::move(quick);
        parsed.Keep(key, std::move(text), document, stamp);
        return document;
    }
    try {
        auto document = std::make_shared<const Json>(Json::parse(text));
        if (std::string deepest; !JsonDepthWithin(*document, MAX_JSON_DEPTH, deepest)) {
            faults.push_back(display + ": " + deepest + ": nested more than " +
                             std::to_string(MAX_JSON_DEPTH) + " arrays and objects deep");
            return nullptr;
        }
        // The text is moved away only after parsing has succeeded, so the handler below can still
        // search it for the position.
        parsed.Keep(key, std::move(text), document, stamp);
        return document;
    } catch (const Json::parse_error& e) {
        // nlohmann counts bytes from 1 while LineColumn takes an offset from 0: byte 5 becomes
        // offset 4.
        auto [line, column] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // Cuts off the library's own prefix, which would give the position a second time.
        size_t detail = what.find("syntax error");
        faults.push_back(display + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": JSON " + (detail != std::string::npos ? what.substr(detail) : what));
    } catch (const Json::exception& e) {
        faults.push_back(display + ": JSON error: " + e.what());
    }
    return nullptr;
}

void AppendUnique(std::vector<std::string>& errors, const std::vector<std::string>& faults) {
    // Seeded with the old errors and grown along the way, so repeats inside `faults` are dropped
    // too: [a] with [b, a, b] gives [a, b].
    std::unordered_set<std::string> seen(errors.begin(), errors.end());
    for (const std::string& f : faults) {
        if (seen.insert(f).second) {
            errors.push_back(f);
        }
    }
}

} // namespace ContentFiles
