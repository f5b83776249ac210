/*
 * Loads templates by path, keeps each result with its faults, and builds scenes and single
 * entities from them; it also copies live entities. LoadTemplate looks in this Content's cache,
 * then for a reusable tree in TemplatePrototypes, and parses only when neither serves. The list of
 * paths being loaded lives in the cache, so that a nested load can recognise a cycle. Loading
 * yields a faultless tree or none, but a partial tree may come with the faults so that the build
 * checks can still run on it.
 */
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/FileBytes.h"
#include "platform/content/ParsedDocuments.h"
#include "platform/content/SubtreeCopier.h"
#include "platform/content/Template.h"
#include "platform/content/TemplateParser.h"
#include "platform/content/TemplatePrototypes.h"
#include "platform/content/TreeBuilder.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Templates: parsed once per path and cached (and reused across Contents while their files are
// unchanged), built into a world, live subtrees copied.

bool Content::IsLoadingTemplate(const std::string& path, std::string& chain) const {
    // With a, b and c loading, a request for b gives the chain "b -> c -> b": it starts where the
    // path is found in the list, so a, which only leads there, is left out. `chain` is untouched
    // when there is no cycle.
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
    // Failures are cached as well: a null tree comes back with the faults and the partial tree of
    // the first attempt.
    if (auto it = cache_->templates.find(key); it != cache_->templates.end()) {
        ContentFiles::AppendUnique(errors, it->second.faults);
        partial = it->second.partial;
        return it->second.tree;
    }
    std::vector<std::string> faults;
    std::string chain;
    // The cycle is not cached here: the outer load of the same path is still running and writes
    // the entry when it ends.
    if (IsLoadingTemplate(key, chain)) {
        faults.push_back(key + ": template cycle: " + chain);
        ContentFiles::AppendUnique(errors, faults);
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
            if (std::shared_ptr<const Json> document = ContentFiles::ParseJsonFile(file, display, faults)) {
                tree = ReusableTemplate(key, file, document);
                if (!tree) {
                    TemplateParser parser(*this, key, display, file.string(), faults);
                    tree = parser.Parse(std::move(document), partial);
                    // A tree with faults is not kept for reuse, because ReusableTemplate hands
                    // trees out without a fault list.
                    if (tree && faults.empty()) {
                        TemplatePrototypes::Instance().Keep(file.string(), tree);
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        faults.push_back(key + ": internal error while loading: " + e.what());
        tree = nullptr;
    }
    // Placed after the handler, so the path also leaves the list when loading threw; left behind,
    // it would make a later load look like a cycle.
    cache_->loadingTemplates.pop_back();
    // One fault is enough to withhold the tree. `partial` is kept, so BuildScene and CheckBuild
    // can look for further faults.
    if (!faults.empty()) {
        tree = nullptr;
    }
    cache_->templates[key] = {tree, partial, faults};
    ContentFiles::AppendUnique(errors, faults);
    return tree;
}

// Gives a kept tree only if its main document is the same, its nested paths still lead to the same
// files with the same documents, and its layer names still give the same numbers. Otherwise the
// result is null and the caller parses.
std::shared_ptr<const Template> Content::ReusableTemplate(const std::string& path, const fs::path& file,
                                                          const std::shared_ptr<const Json>& document) {
    std::shared_ptr<const Template> tree = TemplatePrototypes::Instance().Find(file.string(), path);
    if (!tree || tree->sources().front().document != document) {
        return nullptr;
    }
    // The nested files as this root resolves them now, each with the bytes it was parsed from.
    for (size_t i = 1; i < tree->sources().size(); ++i) {
        const TemplateSource& source = tree->sources()[i];
        fs::path nested;
        std::string error;
        std::string bytes;
        if (!Resolve(source.path, ".json", nested, error) || nested.string() != source.file) {
            return nullptr;
        }
        ParsedDocuments& parsed = ParsedDocuments::Instance();
        // Asks first without reading the file here; only if that does not give the very document
        // the tree was built from are the bytes read and looked up.
        if (parsed.FindUnchanged(source.file) == source.document) {
            continue;
        }
        FileStamp stamp;
        if (!ReadFileBytes(nested, bytes, nullptr, stamp) ||
            parsed.Find(source.file, bytes, &stamp) != source.document) {
            return nullptr;
        }
    }
    for (const auto& [name, layer] : tree->layerNames()) {
        // Layer names are resolved through a resolver that can be set on each Content, so a tree
        // kept by another one may carry different numbers.
        if (ResolveLayer(name) != layer) {
            return nullptr;
        }
    }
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
        // The scene is not built, but checking the part that could be parsed names its build
        // faults in the same pass.
        TreeBuilder(*this, world, *partial, faults).Check();
    }
    ContentFiles::AppendUnique(errors, faults);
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
    // Exactly one root is required because the caller gets a single entity back, roots.front().
    if (source.isScene() || source.roots().size() != 1) {
        errors.push_back(source.path() +
                         ": a scene file cannot be instantiated; only a single-entity template");
        return nullptr;
    }
    std::vector<std::string> faults;
    std::vector<Entity*> roots;
    TreeBuilder builder(*this, world, source, faults);
    bool built = builder.Build(parent, roots);
    ContentFiles::AppendUnique(errors, faults);
    return built ? roots.front() : nullptr;
}

Entity* Content::BuildCopy(World& world, const Entity& source, Transform* parent) {
    SubtreeCopier copier(world, [this, &source](const std::string& typeName) {
        // insert reports true only for a type name not yet in the set, so later copies that skip
        // the same type stay silent. The message names the entity whose copy met the type first.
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
