/*
 * Loads assets by type and path. LoadAsset() answers from the cache where it can, otherwise marks
 * the key as loading, hands the work to LoadDataAsset() or the loader registered for the type, and
 * caches only a success. LoadDataAsset() parses the file, checks its type name, reads each key
 * into a new object through the type's field table and validates last. Reading a field may call
 * LoadAsset() again for the asset it names, so the shared cache state has to stand up to nested
 * calls.
 */
#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/ContentReader.h"
#include "platform/content/TypeRegistry.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Assets: data assets and registered asset loaders, cached per path.

std::shared_ptr<const void> Content::LoadDataAsset(const TypeInfo& type, const std::string& path,
                                                   std::vector<std::string>& faults) {
    fs::path file;
    std::string error;
    if (!Resolve(path, ".json", file, error)) {
        faults.push_back(path + ": " + error);
        return nullptr;
    }
    std::string display = path + ".json";
    std::shared_ptr<const Json> document = ContentFiles::ParseJsonFile(file, display, faults);
    if (!document) {
        return nullptr;
    }
    // The caller's list may already hold faults of other files, so success is judged by whether it
    // has grown since this point, not by whether it is empty.
    size_t before = faults.size();
    ContentReader reader(*this, faults);
    reader.SetLocation(display, "");
    const Json& json = *document;
    if (!json.is_object()) {
        reader.Error("expected a data asset {\"type\": \"...\", field: value, ...}");
        return nullptr;
    }
    auto typeIt = json.find("type");
    if (typeIt == json.end()) {
        reader.Error("missing required key \"type\"");
        return nullptr;
    }
    {
        ContentReader::Step step(reader, "type");
        if (!typeIt->is_string()) {
            reader.Error("expected a data asset type name");
            return nullptr;
        }
        std::string named = typeIt->get<std::string>();
        if (named != type.name) {
            // Separates a name the registry does not know from a known type that is not the one
            // asked for.
            if (TypeRegistry::Instance().FindDataAsset(named) == nullptr) {
                reader.Error("unknown data asset type \"" + named + "\"");
            } else {
                reader.Error("wrong asset type: the file holds a " + named + ", a " + type.name +
                             " is needed");
            }
            return nullptr;
        }
    }
    std::shared_ptr<void> asset = type.createAsset();
    for (const auto& [key, value] : json.items()) {
        if (key == "type") {
            continue;
        }
        ContentReader::Step step(reader, key);
        const FieldInfo* field = type.FindField(key);
        // An unknown field is reported and skipped rather than ending the loop, so one pass
        // collects the faults of all fields. The asset is still refused at the end.
        if (field == nullptr) {
            reader.Error("unknown field \"" + key + "\" of " + type.name);
            continue;
        }
        field->read(asset.get(), value, reader);
    }
    // Validation runs only once every field has been read without a fault, so it does not judge a
    // half-filled object.
    if (faults.size() == before && type.validate) {
        std::string invalid;
        if (!type.validate(asset.get(), invalid)) {
            reader.Error(type.name + ": " + (invalid.empty() ? std::string("invalid values") : invalid));
        }
    }
    return faults.size() == before ? asset : nullptr;
}

std::shared_ptr<const void> Content::LoadAsset(std::type_index type, const std::string& path,
                                               std::string& error) {
    error.clear();
    // Every field naming an asset asks here; the key is spelt in a kept buffer for the look-up.
    std::string& lookup = cache_->assetKey;
    // With the type in the key, one path can be cached separately for each asset type. Forget()
    // relies on the path and newline standing first.
    lookup.assign(path).append(1, '\n').append(type.name());
    if (auto it = cache_->assets.find(lookup); it != cache_->assets.end()) {
        return it->second;
    }
    // A copy is needed: a nested LoadAsset() call overwrites the shared buffer while this load is
    // still running.
    std::string key = lookup;
    auto& loading = cache_->loadingAssets;
    // If asset A names B and B names A, the second request for A finds its key still in the list
    // and fails here instead of recursing without end.
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        error = "asset \"" + path + "\" refers back to itself";
        return nullptr;
    }
    const TypeRegistry& registry = TypeRegistry::Instance();
    std::shared_ptr<const void> asset;
    loading.push_back(key);
    try {
        if (const TypeInfo* data = registry.FindDataAsset(type)) {
            std::vector<std::string> faults;
            asset = LoadDataAsset(*data, path, faults);
            for (const std::string& f : faults) {
                error += (error.empty() ? "" : "; ") + f;
            }
        } else if (const auto* loader = registry.FindAssetLoader(type)) {
            if (ContentFiles::CheckResourcePath(path, error)) {
                asset = (*loader)(*this, path, error);
                if (!asset && error.empty()) {
                    error = "no " + registry.DescribeType(type) + " at \"" + path + "\"";
                }
            }
        } else {
            error = "no loader is registered for assets of type " + registry.DescribeType(type);
        }
    } catch (const std::exception& e) {
        // Catching here also lets the pop below run. If the key stayed in the list, later loads of
        // this asset would be refused as referring back to themselves.
        error = "loading \"" + path + "\" failed: " + e.what();
        asset = nullptr;
    }
    loading.pop_back();
    if (asset) {
        // Failures are not cached, so the next request tries again. The map is indexed afresh
        // because nested loads may have added to it since the look-up above.
        cache_->assets[key] = asset;
    }
    return asset;
}

void Content::SetSoundsReadWhenPlayed(bool whenPlayed) {
    cache_->soundsReadWhenPlayed = whenPlayed;
}

bool Content::soundsReadWhenPlayed() const {
    return cache_->soundsReadWhenPlayed;
}

void Content::ReportLoadFailure(const std::string& path, const std::string& error) {
    Log::Error("cannot load \"" + path + "\": " + error);
}
