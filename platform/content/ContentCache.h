#pragma once
// Content's caches, shared by the files that make up Content (not for use outside them).

#include "platform/content/Content.h"
#include "platform/content/Template.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Content::Cache {
    std::filesystem::path canonicalRoot;
    // Folder under the root -> its canonical path, resolved once: resolving every component of
    // every file's path again costs a system call per component.
    std::unordered_map<std::string, std::filesystem::path> canonicalFolders;
    // Resource path with extension -> the file it resolved to; emptied by every Forget.
    std::unordered_map<std::string, std::filesystem::path> resolved;
    // Scratch for spelling a look-up key in `resolved`.
    std::string resolveKey;
    struct TemplateEntry {
        std::shared_ptr<const Template> tree;
        std::shared_ptr<const Template> partial;
        std::vector<std::string> faults;
    };
    std::unordered_map<std::string, TemplateEntry> templates;
    std::vector<std::string> loadingTemplates;
    std::unordered_map<std::string, std::shared_ptr<const void>> assets;
    std::string assetKey;
    bool soundsReadWhenPlayed = false;
    std::vector<std::string> loadingAssets;
    bool sceneListRead = false;
    std::vector<std::string> scenes;
    std::function<std::optional<int>(std::string_view)> layerResolver;
    std::unordered_set<std::string> reportedSkipped;
};
