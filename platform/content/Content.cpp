#include "platform/content/Content.h"

#include "platform/content/ContentCache.h"

namespace fs = std::filesystem;

Content::Content(fs::path root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {
    std::error_code ec;
    cache_->canonicalRoot = fs::weakly_canonical(root_, ec);
    if (ec) {
        cache_->canonicalRoot = root_.lexically_normal();
    }
}

Content::~Content() = default;
