#include "platform/content/ParsedDocuments.h"

ParsedDocuments& ParsedDocuments::Instance() {
    static ParsedDocuments documents;
    return documents;
}

std::shared_ptr<const Json> ParsedDocuments::Find(const std::string& file, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(file);
    if (it == entries_.end() || it->second.bytes != bytes) {
        return nullptr;
    }
    return it->second.document;
}

void ParsedDocuments::Keep(const std::string& file, std::string bytes, std::shared_ptr<const Json> document) {
    if (bytes.size() > MAX_KEPT_BYTES) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(file); it != entries_.end()) {
        keptBytes_ -= it->second.bytes.size();
        entries_.erase(it);
    }
    if (keptBytes_ + bytes.size() > MAX_KEPT_BYTES) {
        entries_.clear();
        keptBytes_ = 0;
    }
    keptBytes_ += bytes.size();
    entries_[file] = Entry{std::move(bytes), std::move(document)};
}

void ParsedDocuments::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
}
