#pragma once
// Parsed content files kept for the whole process, so a file read again (every World has its
// own Content, and a tool may load the same level many times) is not parsed again. A document
// is handed out only for exactly the bytes it was parsed from: the file is read every time and
// compared, so an edited file is always parsed afresh; or, for a file that had settled when it
// was read (FileStamp::Settled), its status alone is looked at: the same file with the same size
// and change times holds the same bytes. Only files that parsed cleanly are kept.
// Safe to use from several threads; documents are immutable once kept.

#include "platform/content/FileBytes.h"
#include "platform/content/TypeRegistry.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class ParsedDocuments {
public:
    static ParsedDocuments& Instance();

    // The document parsed from `bytes` of `file` earlier, or null. When found, `stamp` (taken as
    // `bytes` were read) replaces the kept one, so the next look may need no read.
    std::shared_ptr<const Json> Find(const std::string& file, const std::string& bytes,
                                     const FileStamp* stamp = nullptr);
    // The document kept for `file` when the file is, by one status call, the settled version it
    // was parsed from; else null (and the caller reads the file).
    std::shared_ptr<const Json> FindUnchanged(const std::string& file);
    // Keeps `document` as the parse of `bytes` (read with `stamp`), replacing what `file` held
    // before. When the kept bytes would pass the limit, everything kept so far is let go first.
    void Keep(const std::string& file, std::string bytes, std::shared_ptr<const Json> document,
              const FileStamp& stamp = {});
    // Lets go of everything.
    void Clear();

    static constexpr size_t MAX_KEPT_BYTES = 32u * 1024u * 1024u;

private:
    struct Entry {
        std::string bytes;
        std::shared_ptr<const Json> document;
        FileStamp stamp;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    size_t keptBytes_ = 0;
};
