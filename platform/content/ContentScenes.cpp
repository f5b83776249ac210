/*
 * Reads the scene list once, on first use, and answers lookups by name and by index from the kept
 * copy. Scenes fills the cache through ParseSceneList and logs the faults; SceneCount,
 * SceneIndexOf and SceneNameAt go through Scenes, so any of them may trigger the read. A scene's
 * index is its position in the kept list.
 */
#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentFiles.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Scenes: the scene list of scenes/index.json and lookups in it.

std::vector<std::string> Content::ParseSceneList(std::vector<std::string>& faults) const {
    std::vector<std::string> names;
    const std::string display = "scenes/index.json";
    fs::path file;
    std::string error;
    if (!Resolve("scenes/index", ".json", file, error)) {
        faults.push_back(display + ": " + error);
        return names;
    }
    std::shared_ptr<const Json> document = ContentFiles::ParseJsonFile(file, display, faults);
    if (!document) {
        return names;
    }
    const Json& json = *document;
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
        faults.push_back(display + ": /: expected {\"scenes\": [\"name\", ...]}");
        return names;
    }
    const Json& list = json["scenes"];
    // A bad entry is skipped and the rest kept. For ["a", "", "b", "a"] the faults name /scenes/1
    // and /scenes/3 and the result is a, b, so b gets index 1 although it stands at 2 in the file.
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
        // Set before the read, so a broken list is reported once and not read again at each
        // lookup. If parsing throws, the assignment below does not happen and the old list stays.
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
