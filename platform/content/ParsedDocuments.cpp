/*
 * Serves parsed JSON from a mutex-guarded map keyed by file name. A caller can try FindUnchanged
 * first, then read the file and ask Find, and hand the new parse to Keep when both miss. The
 * running byte count changes only together with the map, under the same lock.
 */
#include "platform/content/ParsedDocuments.h"

ParsedDocuments& ParsedDocuments::Instance() {
    static ParsedDocuments documents;
    return documents;
}

std::shared_ptr<const Json> ParsedDocuments::Find(const std::string& file, const std::string& bytes,
                                                  const FileStamp* stamp) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(file);
    if (it == entries_.end() || it->second.bytes != bytes) {
        return nullptr;
    }
    if (stamp != nullptr) {
        it->second.stamp = *stamp;
    }
    return it->second.document;
}

std::shared_ptr<const Json> ParsedDocuments::FindUnchanged(const std::string& file) {
    FileStamp kept;
    std::shared_ptr<const Json> document;
    {
        // The lock covers the lookup but not the status call below. The copied shared_ptr keeps
        // the document alive if another thread drops the entry meanwhile.
        std::lock_guard lock(mutex_);
        auto it = entries_.find(file);
        if (it == entries_.end() || !it->second.stamp.Settled()) {
            return nullptr;
        }
        kept = it->second.stamp;
        document = it->second.document;
    }
    FileStamp now;
    if (!StampFile(file, now) || !now.SameVersion(kept)) {
        return nullptr;
    }
    return document;
}

void ParsedDocuments::Keep(const std::string& file, std::string bytes, std::shared_ptr<const Json> document,
                           const FileStamp& stamp) {
    if (bytes.size() > MAX_KEPT_BYTES) {
        return;
    }
    std::lock_guard lock(mutex_);
    // The old bytes come off the count before the limit is tested, so a replaced file is not
    // counted twice: with 30 MiB kept, 10 of them for this file, 11 new ones make 31 and nothing
    // is cleared.
    if (auto it = entries_.find(file); it != entries_.end()) {
        keptBytes_ -= it->second.bytes.size();
        entries_.erase(it);
    }
    if (keptBytes_ + bytes.size() > MAX_KEPT_BYTES) {
        entries_.clear();
        keptBytes_ = 0;
    }
    keptBytes_ += bytes.size();
    entries_[file] = Entry{std::move(bytes), std::move(document), stamp};
}

void ParsedDocuments::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
}
