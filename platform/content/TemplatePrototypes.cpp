/*
 * Guards one map of parsed trees with a mutex, so lookups, replacements and clearing from
 * different threads take turns.
 */
#include "platform/content/TemplatePrototypes.h"

TemplatePrototypes& TemplatePrototypes::Instance() {
    static TemplatePrototypes prototypes;
    return prototypes;
}

std::string TemplatePrototypes::Key(const std::string& file, const std::string& path) {
    return file + '\n' + path;
}

std::shared_ptr<const Template> TemplatePrototypes::Find(const std::string& file, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = trees_.find(Key(file, path));
    return it != trees_.end() ? it->second : nullptr;
}

void TemplatePrototypes::Keep(const std::string& file, std::shared_ptr<const Template> tree) {
    std::string key = Key(file, tree->path());
    std::lock_guard lock(mutex_);
    // Replacing a tree under its own key does not grow the map, so only a new key at the limit
    // empties it; trees handed out earlier live on through their shared pointers.
    if (trees_.size() >= MAX_KEPT && !trees_.contains(key)) {
        trees_.clear();
    }
    trees_[key] = std::move(tree);
}

void TemplatePrototypes::Clear() {
    std::lock_guard lock(mutex_);
    trees_.clear();
}
