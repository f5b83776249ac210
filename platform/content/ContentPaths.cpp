#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/FileBytes.h"

#include <sys/stat.h>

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

const fs::path* Content::KnownFile(std::string_view resourcePath, std::string_view extension) const {
    // Spelt in a kept buffer: most look-ups find the path, and most paths are too long to be
    // spelt without an allocation of their own.
    std::string& key = cache_->resolveKey;
    key.assign(resourcePath).append(extension);
    auto known = cache_->resolved.find(key);
    return known != cache_->resolved.end() ? &known->second : nullptr;
}

bool Content::Resolves(std::string_view resourcePath, std::string_view extension, std::string& error) const {
    if (KnownFile(resourcePath, extension) != nullptr) {
        return true;
    }
    fs::path file;
    return Resolve(resourcePath, extension, file, error);
}

bool Content::Resolve(std::string_view resourcePath, std::string_view extension, fs::path& file,
                      std::string& error) const {
    // A level names the same templates and assets many times over; each is looked up on disk
    // once until something is forgotten (live reload), which may have moved or removed files.
    // Only a path that passed the spelling check is ever known.
    if (const fs::path* known = KnownFile(resourcePath, extension)) {
        file = *known;
        return true;
    }
    if (!ContentFiles::CheckResourcePath(resourcePath, error)) {
        return false;
    }
    std::string relative = std::string(resourcePath) + std::string(extension);
    // Spelt as strings: a checked resource path has no empty, "." or ".." segments, and the
    // canonical folders none either, so joining and comparing them needs no path arithmetic.
    std::string candidate = root_.native();
    if (!candidate.empty() && candidate.back() != '/') {
        candidate += '/';
    }
    candidate += relative;
    // One look at the path itself; only a link is followed in a second.
    struct stat status {};
    const bool found = ::lstat(candidate.c_str(), &status) == 0;
    const bool link = found && S_ISLNK(status.st_mode);
    if (!found || (link && ::stat(candidate.c_str(), &status) != 0)) {
        error = "no file " + relative + " under the content root";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = relative + " is not a file";
        return false;
    }
    // A link inside the root may still point outside it: in the file's folders (resolved once
    // per folder) or as the file itself.
    const size_t slash = candidate.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : candidate.substr(0, slash);
    std::error_code ec;
    auto known = cache_->canonicalFolders.find(folder);
    if (known == cache_->canonicalFolders.end()) {
        fs::path resolved = ContentFiles::CanonicalFolder(folder, ec);
        if (ec) {
            error = "cannot resolve " + relative + ": " + ec.message();
            return false;
        }
        known = cache_->canonicalFolders.emplace(folder, std::move(resolved)).first;
    }
    std::string canonical;
    if (link) {
        fs::path target = fs::canonical(candidate, ec);
        if (ec) {
            error = "cannot resolve " + relative + ": " + ec.message();
            return false;
        }
        canonical = target.native();
    } else {
        canonical = known->second.native();
        if (canonical.empty() || canonical.back() != '/') {
            canonical += '/';
        }
        canonical.append(candidate, slash == std::string::npos ? 0 : slash + 1);
    }
    // Inside the root: the root's own spelling, then a separator, then something.
    const std::string& root = cache_->canonicalRoot.native();
    const bool rootEndsInSlash = !root.empty() && root.back() == '/';
    if (root.empty() || canonical.size() <= root.size() + (rootEndsInSlash ? 0 : 1) ||
        canonical.compare(0, root.size(), root) != 0 || (!rootEndsInSlash && canonical[root.size()] != '/')) {
        error = relative + " leads outside the content root";
        return false;
    }
    file = fs::path(std::move(canonical));
    cache_->resolved.emplace(std::move(relative), file);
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
