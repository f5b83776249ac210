#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/FileBytes.h"

namespace fs = std::filesystem;

// Paths: resource paths resolved under the root, files read, layer names resolved.

bool Content::ReadFile(std::string_view resourcePath, std::string_view extension, std::string& bytes,
                       fs::path& file, std::string& error) const {
    if (!Resolve(resourcePath, extension, file, error)) {
        return false;
    }
    if (std::string why; !ReadFileBytes(file, bytes, &why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

bool Content::Resolve(std::string_view resourcePath, std::string_view extension, fs::path& file,
                      std::string& error) const {
    if (!ContentFiles::CheckResourcePath(resourcePath, error)) {
        return false;
    }
    std::string relative = std::string(resourcePath) + std::string(extension);
    // A level names the same templates and assets many times over; each is looked up on disk
    // once until something is forgotten (live reload), which may have moved or removed files.
    if (auto known = cache_->resolved.find(relative); known != cache_->resolved.end()) {
        file = known->second;
        return true;
    }
    fs::path candidate = root_ / relative;
    std::error_code ec;
    // One look at the path itself; only a link is followed in a second.
    const fs::file_status itself = fs::symlink_status(candidate, ec);
    const bool link = fs::is_symlink(itself);
    fs::file_status status = link ? fs::status(candidate, ec) : itself;
    if (!fs::exists(status)) {
        error = "no file " + relative + " under the content root";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = relative + " is not a file";
        return false;
    }
    // A link inside the root may still point outside it: in the file's folders (resolved once
    // per folder) or as the file itself.
    fs::path folder = candidate.parent_path();
    auto known = cache_->canonicalFolders.find(folder.string());
    if (known == cache_->canonicalFolders.end()) {
        fs::path resolved = ContentFiles::CanonicalFolder(folder, ec);
        if (ec) {
            error = "cannot resolve " + relative + ": " + ec.message();
            return false;
        }
        known = cache_->canonicalFolders.emplace(folder.string(), std::move(resolved)).first;
    }
    fs::path canonical = known->second / candidate.filename();
    if (link) {
        canonical = fs::canonical(candidate, ec);
        if (ec) {
            error = "cannot resolve " + relative + ": " + ec.message();
            return false;
        }
    }
    fs::path inside = canonical.lexically_relative(cache_->canonicalRoot);
    if (inside.empty() || *inside.begin() == "..") {
        error = relative + " leads outside the content root";
        return false;
    }
    file = canonical;
    cache_->resolved.emplace(std::move(relative), std::move(canonical));
    return true;
}

void Content::SetLayerResolver(std::function<std::optional<int>(std::string_view)> resolver) {
    cache_->layerResolver = std::move(resolver);
}

std::optional<int> Content::ResolveLayer(std::string_view name) const {
    if (cache_->layerResolver) {
        if (std::optional<int> layer = cache_->layerResolver(name)) {
            return layer;
        }
    }
    if (name == "Default") {
        return 0;
    }
    return std::nullopt;
}
