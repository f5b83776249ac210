/*
 * Checks the content tree by loading it and collecting the faults. CheckAll() tests that the
 * listed scenes resolve, gathers and sorts the .json files and passes each but the scene list to
 * CheckFile(), with one scratch world shared by all. CheckFile() decides from the path and the
 * top-level keys whether a file is a registered asset, a root file, a data asset or an entity
 * tree, and the order of those tests matters.
 */
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/TypeRegistry.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Checking everything: every file under the root, as validate reads it.

std::string Content::FaultFromRoot(std::string error, const std::string& relative) const {
    // Both spellings of the root are tried, since a loader may name a file by either. With root
    // "game/content", "game/content/data/a.json: bad" becomes "data/a.json: bad"; an error that
    // does not then start with the relative path gets it put in front.
    for (const fs::path& root : {root_, cache_->canonicalRoot}) {
        const std::string prefix = root.string() + "/";
        if (error.starts_with(prefix)) {
            error.erase(0, prefix.size());
            break;
        }
    }
    return error.starts_with(relative) ? error : relative + ": " + error;
}

void Content::CheckFile(World& scratch, const std::string& relative, std::vector<std::string>& faults) {
    // Cuts the five characters of ".json", so "templates/door.json" becomes "templates/door"; the
    // caller must pass a name with that ending.
    std::string path = relative.substr(0, relative.size() - 5);
    fs::path file;
    std::string error;
    if (!Resolve(path, ".json", file, error)) {
        faults.push_back(relative + ": " + error);
        return;
    }
    if (std::optional<std::type_index> assetType = TypeRegistry::Instance().AssetTypeOfJson(relative)) {
        if (!LoadAsset(*assetType, path, error)) {
            faults.push_back(FaultFromRoot(std::move(error), relative));
        }
        return;
    }
    std::shared_ptr<const Json> document = ContentFiles::ParseJsonFile(file, relative, faults);
    // A path without a slash lies directly in the root, and parsing was its whole check.
    if (!document || relative.find('/') == std::string::npos) {
        return;
    }
    // Files under data/ count as data even without a "type" key, so the missing key is reported
    // instead of the file being built as an entity tree.
    bool isData = relative.rfind("data/", 0) == 0 || (document->is_object() && document->contains("type"));
    if (isData) {
        const Json* typeName =
            document->is_object() && document->contains("type") ? &(*document)["type"] : nullptr;
        const TypeInfo* type = typeName != nullptr && typeName->is_string()
                                   ? TypeRegistry::Instance().FindDataAsset(typeName->get<std::string>())
                                   : nullptr;
        if (type == nullptr) {
            faults.push_back(relative + ": /type: " +
                             (typeName == nullptr ? std::string("missing required key \"type\"")
                                                  : "unknown data asset type " + typeName->dump()));
            return;
        }
        // Called directly rather than through LoadAsset(), which would join the faults into one
        // string.
        LoadDataAsset(*type, path, faults);
        return;
    }
    CheckBuild(scratch, path, faults);
}

bool Content::CheckAll(std::vector<std::string>& errors) {
    // Collected apart from `errors`, so the result speaks for this run alone even if the caller's
    // list was not empty.
    std::vector<std::string> faults;
    try {
        std::vector<std::string> scenes = ParseSceneList(faults);
        for (size_t i = 0; i < scenes.size(); ++i) {
            fs::path file;
            std::string error;
            if (!Resolve("scenes/" + scenes[i], ".json", file, error)) {
                faults.push_back("scenes/index.json: /scenes/" + std::to_string(i) + ": scene \"" +
                                 scenes[i] + "\": " + error);
            }
        }

        std::vector<std::string> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".json") {
                files.push_back(it->path().lexically_relative(root_).generic_string());
            }
        }
        if (ec) {
            faults.push_back(root_.string() + ": cannot list the content root: " + ec.message());
        }
        // Directory order is unspecified; sorting makes the order of checking repeatable.
        std::sort(files.begin(), files.end());

        WorldOptions options;
        options.contentRoot = root_;
        options.savePath = ":memory:";
        World scratch(options);
        for (const std::string& relative : files) {
            if (relative != "scenes/index.json") {
                CheckFile(scratch, relative, faults);
            }
        }
    } catch (const std::exception& e) {
        faults.push_back(root_.string() + ": checking stopped: " + e.what());
    }
    ContentFiles::AppendUnique(errors, faults);
    return faults.empty();
}
