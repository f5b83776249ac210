#pragma once
// Parsed content files kept for the whole process, so a file read again (every World has its
// own Content, and a tool may load the same level many times) is not parsed again. A document
// is handed out only for exactly the bytes it was parsed from: the file is read every time and
// compared, so an edited file is always parsed afresh. Only files that parsed cleanly are kept.
// Safe to use from several threads; documents are immutable once kept.

#include "platform/content/TypeRegistry.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class ParsedDocuments {
public:
    static ParsedDocuments& Instance();

    // The document parsed from `bytes` of `file` earlier, or null.
    std::shared_ptr<const Json> Find(const std::string& file, const std::string& bytes);
    // Keeps `document` as the parse of `bytes`, replacing what `file` held before. When the
    // kept bytes would pass the limit, everything kept so far is let go first.
    void Keep(const std::string& file, std::string bytes, std::shared_ptr<const Json> document);
    // Lets go of everything.
    void Clear();

    static constexpr size_t MAX_KEPT_BYTES = 32u * 1024u * 1024u;

private:
    struct Entry {
        std::string bytes;
        std::shared_ptr<const Json> document;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    size_t keptBytes_ = 0;
};
