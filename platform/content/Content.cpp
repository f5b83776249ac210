/*
 * Sets up the content root with its empty cache, and drops cached loads so that files are read
 * again.
 */
#include "platform/content/Content.h"

#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/TemplatePrototypes.h"

namespace fs = std::filesystem;

Content::Content(fs::path root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {
    std::error_code ec;
    cache_->canonicalRoot = ContentFiles::CanonicalFolder(root_, ec);
    if (ec) {
        // A root that does not exist (yet): as far as it goes.
        cache_->canonicalRoot = fs::weakly_canonical(root_, ec);
        if (ec) {
            cache_->canonicalRoot = root_.lexically_normal();
        }
    }
}

// Defined here, where Cache is a complete type, as unique_ptr needs that to delete it.
Content::~Content() = default;

void Content::Forget(std::string_view resourcePath) {
    if (resourcePath == "scenes/index") {
        cache_->sceneListRead = false;
        cache_->scenes.clear();
    }
    cache_->templates.clear();
    cache_->resolved.clear();
    TemplatePrototypes::Instance().Clear();
    // Asset keys are path, newline, type name, so this matches the path under each type, while
    // forgetting "data/a" leaves "data/ab" loaded.
    const std::string prefix = std::string(resourcePath) + '\n';
    std::erase_if(cache_->assets, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}
