#include "platform/content/Content.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/ContentReader.h"
#include "platform/content/FileBytes.h"
#include "platform/content/JsonDepth.h"
#include "platform/content/SubtreeCopier.h"
#include "platform/content/Template.h"
#include "platform/content/TemplateParser.h"
#include "platform/content/TreeBuilder.h"
#include "platform/content/TypeRegistry.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Only the spelling is checked here; whether the file exists is the caller's question.
bool CheckResourcePath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "an empty resource path";
        return false;
    }
    if (path.find('\\') != std::string_view::npos) {
        error = "a resource path uses '/' between folders, never '\\'";
        return false;
    }
    if (path.front() == '/' || fs::path(std::string(path)).is_absolute()) {
        error = "an absolute path is not a resource path (paths are relative to the content root)";
        return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty()) {
            error = "a resource path has no empty segments (\"a//b\" or a trailing '/')";
            return false;
        }
        if (segment == "..") {
            error = "\"..\" would climb out of the content root";
            return false;
        }
        if (segment == ".") {
            error = "a resource path has no \".\" segments";
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// Line and column (from 1) of the byte at `offset`.
std::pair<int, int> LineColumn(const std::string& text, size_t offset) {
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

std::shared_ptr<const Json> ParseJsonFile(const fs::path& file, const std::string& display,
                                          std::vector<std::string>& faults) {
    std::string text;
    if (std::string why; !ReadFileBytes(file, text, &why)) {
        faults.push_back(display + ": " +
                         (why == "cannot be read" ? std::string("cannot read the file") : why));
        return nullptr;
    }
    try {
        auto document = std::make_shared<const Json>(Json::parse(text));
        if (std::string deepest; !JsonDepthWithin(*document, MAX_JSON_DEPTH, deepest)) {
            faults.push_back(display + ": " + deepest + ": nested more than " +
                             std::to_string(MAX_JSON_DEPTH) + " arrays and objects deep");
            return nullptr;
        }
        return document;
    } catch (const Json::parse_error& e) {
        auto [line, column] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        size_t detail = what.find("syntax error");
        faults.push_back(display + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": JSON " + (detail != std::string::npos ? what.substr(detail) : what));
    } catch (const Json::exception& e) {
        faults.push_back(display + ": JSON error: " + e.what());
    }
    return nullptr;
}

void AppendUnique(std::vector<std::string>& errors, const std::vector<std::string>& faults) {
    std::unordered_set<std::string> seen(errors.begin(), errors.end());
    for (const std::string& f : faults) {
        if (seen.insert(f).second) {
            errors.push_back(f);
        }
    }
}

} // namespace

struct Content::Cache {
    fs::path canonicalRoot;
    // Folder under the root -> its canonical path, resolved once: resolving every component of
    // every file's path again costs a system call per component.
    std::unordered_map<std::string, fs::path> canonicalFolders;
    struct TemplateEntry {
        std::shared_ptr<const Template> tree;
        std::shared_ptr<const Template> partial;
        std::vector<std::string> faults;
    };
    std::unordered_map<std::string, TemplateEntry> templates;
    std::vector<std::string> loadingTemplates;
    std::unordered_map<std::string, std::shared_ptr<const void>> assets;
    std::vector<std::string> loadingAssets;
    bool sceneListRead = false;
    std::vector<std::string> scenes;
    std::function<std::optional<int>(std::string_view)> layerResolver;
    std::unordered_set<std::string> reportedSkipped;
};

Content::Content(fs::path root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {
    std::error_code ec;
    cache_->canonicalRoot = fs::weakly_canonical(root_, ec);
    if (ec) {
        cache_->canonicalRoot = root_.lexically_normal();
    }
}

Content::~Content() = default;

// ---------------------------------------------------------------------------------------------
// Paths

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
    if (!CheckResourcePath(resourcePath, error)) {
        return false;
    }
    std::string relative = std::string(resourcePath) + std::string(extension);
    fs::path candidate = root_ / relative;
    std::error_code ec;
    fs::file_status status = fs::status(candidate, ec);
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
        fs::path resolved = fs::canonical(folder, ec);
        if (ec) {
            error = "cannot resolve " + relative + ": " + ec.message();
            return false;
        }
        known = cache_->canonicalFolders.emplace(folder.string(), std::move(resolved)).first;
    }
    fs::path canonical = known->second / candidate.filename();
    if (fs::is_symlink(fs::symlink_status(candidate, ec))) {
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

// ---------------------------------------------------------------------------------------------
// Scenes

std::vector<std::string> Content::ParseSceneList(std::vector<std::string>& faults) const {
    std::vector<std::string> names;
    const std::string display = "scenes/index.json";
    fs::path file;
    std::string error;
    if (!Resolve("scenes/index", ".json", file, error)) {
        faults.push_back(display + ": " + error);
        return names;
    }
    std::shared_ptr<const Json> document = ParseJsonFile(file, display, faults);
    if (!document) {
        return names;
    }
    const Json& json = *document;
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
        faults.push_back(display + ": /: expected {\"scenes\": [\"name\", ...]}");
        return names;
    }
    const Json& list = json["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = display + ": /scenes/" + std::to_string(i) + ": ";
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            faults.push_back(where + "expected a scene name");
            continue;
        }
        std::string name = list[i].get<std::string>();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            faults.push_back(where + "the scene \"" + name + "\" is listed twice");
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

const std::vector<std::string>& Content::Scenes() {
    if (!cache_->sceneListRead) {
        cache_->sceneListRead = true;
        std::vector<std::string> faults;
        try {
            cache_->scenes = ParseSceneList(faults);
        } catch (const std::exception& e) {
            faults.push_back(std::string("scenes/index.json: ") + e.what());
        }
        for (const std::string& f : faults) {
            Log::Error(f);
        }
    }
    return cache_->scenes;
}

int Content::SceneCount() {
    return static_cast<int>(Scenes().size());
}

int Content::SceneIndexOf(std::string_view name) {
    const std::vector<std::string>& scenes = Scenes();
    auto it = std::find(scenes.begin(), scenes.end(), name);
    return it == scenes.end() ? -1 : static_cast<int>(it - scenes.begin());
}

std::string Content::SceneNameAt(int index) {
    const std::vector<std::string>& scenes = Scenes();
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        return {};
    }
    return scenes[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Templates

bool Content::IsLoadingTemplate(const std::string& path, std::string& chain) const {
    const auto& loading = cache_->loadingTemplates;
    auto it = std::find(loading.begin(), loading.end(), path);
    if (it == loading.end()) {
        return false;
    }
    chain.clear();
    for (; it != loading.end(); ++it) {
        chain += *it + " -> ";
    }
    chain += path;
    return true;
}

std::shared_ptr<const Template> Content::LoadTemplate(std::string_view path,
                                                      std::vector<std::string>& errors) {
    std::shared_ptr<const Template> partial;
    return LoadTemplate(path, errors, partial);
}

std::shared_ptr<const Template> Content::LoadTemplate(std::string_view path, std::vector<std::string>& errors,
                                                      std::shared_ptr<const Template>& partial) {
    std::string key(path);
    if (auto it = cache_->templates.find(key); it != cache_->templates.end()) {
        AppendUnique(errors, it->second.faults);
        partial = it->second.partial;
        return it->second.tree;
    }
    std::vector<std::string> faults;
    std::string chain;
    if (IsLoadingTemplate(key, chain)) {
        faults.push_back(key + ": template cycle: " + chain);
        AppendUnique(errors, faults);
        return nullptr;
    }
    std::shared_ptr<const Template> tree;
    cache_->loadingTemplates.push_back(key);
    try {
        fs::path file;
        std::string error;
        if (!Resolve(key, ".json", file, error)) {
            faults.push_back(key + ": " + error);
        } else {
            std::string display = key + ".json";
            if (std::shared_ptr<const Json> document = ParseJsonFile(file, display, faults)) {
                TemplateParser parser(*this, key, display, faults);
                tree = parser.Parse(std::move(document), partial);
            }
        }
    } catch (const std::exception& e) {
        faults.push_back(key + ": internal error while loading: " + e.what());
        tree = nullptr;
    }
    cache_->loadingTemplates.pop_back();
    if (!faults.empty()) {
        tree = nullptr;
    }
    cache_->templates[key] = {tree, partial, faults};
    AppendUnique(errors, faults);
    return tree;
}

std::shared_ptr<const Template> Content::LoadTemplate(std::string_view path) {
    std::vector<std::string> errors;
    std::shared_ptr<const Template> tree = LoadTemplate(path, errors);
    for (const std::string& e : errors) {
        Log::Error(e);
    }
    return tree;
}

bool Content::BuildScene(World& world, const std::string& name, std::vector<Entity*>& roots,
                         std::vector<std::string>& errors) {
    std::vector<std::string> faults;
    bool built = false;
    std::shared_ptr<const Template> partial;
    std::shared_ptr<const Template> tree = LoadTemplate("scenes/" + name, faults, partial);
    if (tree) {
        TreeBuilder builder(*this, world, *tree, faults);
        built = builder.Build(nullptr, roots);
    } else if (partial) {
        TreeBuilder(*this, world, *partial, faults).Check();
    }
    AppendUnique(errors, faults);
    return built;
}

void Content::CheckBuild(World& world, const std::string& path, std::vector<std::string>& faults) {
    std::shared_ptr<const Template> partial;
    std::shared_ptr<const Template> tree = LoadTemplate(path, faults, partial);
    if (tree || partial) {
        TreeBuilder(*this, world, tree ? *tree : *partial, faults).Check();
    }
}

Entity* Content::BuildTemplate(World& world, const Template& source, Transform* parent,
                               std::vector<std::string>& errors) {
    if (source.isScene() || source.roots().size() != 1) {
        errors.push_back(source.path() +
                         ": a scene file cannot be instantiated; only a single-entity template");
        return nullptr;
    }
    std::vector<std::string> faults;
    std::vector<Entity*> roots;
    TreeBuilder builder(*this, world, source, faults);
    bool built = builder.Build(parent, roots);
    AppendUnique(errors, faults);
    return built ? roots.front() : nullptr;
}

Entity* Content::BuildCopy(World& world, const Entity& source, Transform* parent) {
    SubtreeCopier copier(world, [this, &source](const std::string& typeName) {
        if (cache_->reportedSkipped.insert(typeName).second) {
            Log::Warning("copying \"" + source.name() + "\": component type " + typeName +
                         " is not registered for scene data, so copies are made without it");
        }
    });
    try {
        Entity* copy = copier.Copy(source, parent);
        if (copy == nullptr) {
            Log::Error("cannot copy \"" + source.name() + "\": it has been destroyed");
        }
        return copy;
    } catch (const std::exception& e) {
        Log::Error("copying \"" + source.name() + "\" failed: " + e.what());
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Assets

std::shared_ptr<const void> Content::LoadDataAsset(const TypeInfo& type, const std::string& path,
                                                   std::vector<std::string>& faults) {
    fs::path file;
    std::string error;
    if (!Resolve(path, ".json", file, error)) {
        faults.push_back(path + ": " + error);
        return nullptr;
    }
    std::string display = path + ".json";
    std::shared_ptr<const Json> document = ParseJsonFile(file, display, faults);
    if (!document) {
        return nullptr;
    }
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
        if (field == nullptr) {
            reader.Error("unknown field \"" + key + "\" of " + type.name);
            continue;
        }
        field->read(asset.get(), value, reader);
    }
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
    std::string key = path + '\n' + type.name();
    if (auto it = cache_->assets.find(key); it != cache_->assets.end()) {
        return it->second;
    }
    auto& loading = cache_->loadingAssets;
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
            if (CheckResourcePath(path, error)) {
                asset = (*loader)(*this, path, error);
                if (!asset && error.empty()) {
                    error = "no " + registry.DescribeType(type) + " at \"" + path + "\"";
                }
            }
        } else {
            error = "no loader is registered for assets of type " + registry.DescribeType(type);
        }
    } catch (const std::exception& e) {
        error = "loading \"" + path + "\" failed: " + e.what();
        asset = nullptr;
    }
    loading.pop_back();
    if (asset) {
        cache_->assets[key] = asset;
    }
    return asset;
}

void Content::ReportLoadFailure(const std::string& path, const std::string& error) {
    Log::Error("cannot load \"" + path + "\": " + error);
}

// ---------------------------------------------------------------------------------------------
// Checking everything

std::string Content::FaultFromRoot(std::string error, const std::string& relative) const {
    for (const fs::path& root : {root_, cache_->canonicalRoot}) {
        const std::string prefix = root.string() + "/";
        if (error.starts_with(prefix)) {
            error.erase(0, prefix.size());
            break;
        }
    }
    return error.starts_with(relative) ? error : relative + ": " + error;
}

bool Content::CheckAll(std::vector<std::string>& errors) {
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
        std::sort(files.begin(), files.end());

        WorldOptions options;
        options.contentRoot = root_;
        options.savePath = ":memory:";
        World scratch(options);
        for (const std::string& relative : files) {
            if (relative == "scenes/index.json") {
                continue;
            }
            std::string path = relative.substr(0, relative.size() - 5);
            fs::path file;
            std::string error;
            if (!Resolve(path, ".json", file, error)) {
                faults.push_back(relative + ": " + error);
                continue;
            }
            if (std::optional<std::type_index> assetType =
                    TypeRegistry::Instance().AssetTypeOfJson(relative)) {
                if (!LoadAsset(*assetType, path, error)) {
                    faults.push_back(FaultFromRoot(std::move(error), relative));
                }
                continue;
            }
            std::shared_ptr<const Json> document = ParseJsonFile(file, relative, faults);
            if (!document || relative.find('/') == std::string::npos) {
                continue;
            }
            bool isData =
                relative.rfind("data/", 0) == 0 || (document->is_object() && document->contains("type"));
            if (isData) {
                const Json* typeName =
                    document->is_object() && document->contains("type") ? &(*document)["type"] : nullptr;
                const TypeInfo* type =
                    typeName != nullptr && typeName->is_string()
                        ? TypeRegistry::Instance().FindDataAsset(typeName->get<std::string>())
                        : nullptr;
                if (type == nullptr) {
                    faults.push_back(relative + ": /type: " +
                                     (typeName == nullptr ? std::string("missing required key \"type\"")
                                                          : "unknown data asset type " + typeName->dump()));
                    continue;
                }
                LoadDataAsset(*type, path, faults);
                continue;
            }
            CheckBuild(scratch, path, faults);
        }
    } catch (const std::exception& e) {
        faults.push_back(root_.string() + ": checking stopped: " + e.what());
    }
    AppendUnique(errors, faults);
    return faults.empty();
}
