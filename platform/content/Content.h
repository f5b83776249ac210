#pragma once
// The resource root and everything loaded from it: the scene list, scene and template files
// (JSON entity trees), and assets (data assets, sprites, materials, sounds) by resource path.
// Paths are relative to the root and carry no extension ("levels/level-3" is
// content/levels/level-3.json); an absolute path or one that climbs out of the root is refused.
//
// Building never runs component hooks: the World runs creation on what was built.
// Nothing here throws: every fault is returned as "<file or resource path>: <JSON pointer>:
// <message>", all faults of a file together, and a load with a fault is refused as a whole.
// The JSON forms of scene, template and data files are described in Template.h.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Entity;
class Template;
class Transform;
class World;
struct TypeInfo;
using Json = nlohmann::json;

class Content {
public:
    explicit Content(std::filesystem::path root);
    ~Content();

    const std::filesystem::path& root() const { return root_; }

    // Scenes by build index, from scenes/index.json ({"scenes": ["game", ...]}).
    int SceneCount();
    // -1 when there is no such scene.
    int SceneIndexOf(std::string_view name);
    // Empty when the index is out of range.
    std::string SceneNameAt(int index);

    // The file behind a resource path with the given extension, or an error message. Looked up
    // on disk once per path; Forget makes every path be looked up again.
    bool Resolve(std::string_view resourcePath, std::string_view extension, std::filesystem::path& file,
                 std::string& error) const;

    // Resolves a resource path and reads the whole file behind it into `bytes`; false with the
    // reason (naming the file) in `error`.
    bool ReadFile(std::string_view resourcePath, std::string_view extension, std::string& bytes,
                  std::filesystem::path& file, std::string& error) const;

    // A parsed template (an entity tree), cached per path, and across Contents while the files it
    // was made from are unchanged. Null with the faults in `errors`.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path, std::vector<std::string>& errors);
    // Same, with the faults written to the log.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);

    // Builds the roots of scene `name` into the world, fields set and references resolved, no
    // hooks run. On any fault nothing is left in the world and every fault is in `errors`.
    bool BuildScene(World& world, const std::string& name, std::vector<Entity*>& roots,
                    std::vector<std::string>& errors);
    // Builds a copy of a template under `parent` (null: a root) at the template's stored local
    // placement. Null with the faults in `errors`.
    Entity* BuildTemplate(World& world, const Template& source, Transform* parent,
                          std::vector<std::string>& errors);
    // Builds a copy of a live entity's subtree under `parent`, described fields copied and
    // references into the subtree remapped. Under a parent the copy takes the source's local
    // placement; as a root, the source's world placement. Component types that never
    // registered are left out (said once per type on the log).
    Entity* BuildCopy(World& world, const Entity& source, Transform* parent);

    // Drops what was loaded from the file behind `resourcePath` (no extension, as loads name it),
    // so the next load reads the file again: its template or assets, and every parsed template
    // (those kept for other Contents too), since a template holds the templates it nests and the
    // assets its fields name. Assets of
    // other files stay loaded. "scenes/index" drops the scene list.
    void Forget(std::string_view resourcePath);

    // Layer names in entity files ("layer": "Player") are resolved through this function, which
    // the physics installs from its layer list. Without one only "Default" (0) resolves; numbers
    // always do.
    void SetLayerResolver(std::function<std::optional<int>(std::string_view)> resolver);
    std::optional<int> ResolveLayer(std::string_view name) const;

    // Parses every .json under the root and reports every fault: the scene list and the scenes
    // it names; data assets (any file whose top level has "type"); files in a registered asset
    // folder (materials/) as those assets; every other file in a folder as a scene or template,
    // built once into a scratch world so field values, references and validation are checked
    // too; files directly in the root (project settings) for syntax only.
    bool CheckAll(std::vector<std::string>& errors);
    // One file of CheckAll, by its path under the root ("templates/door.json"), built into
    // `scratch` where it is a scene or template; its faults are added to `faults`.
    void CheckFile(World& scratch, const std::string& relative, std::vector<std::string>& faults);
    // A loader's `error` for the file at `relative`, named from the content root: loaders name
    // files by their full path, faults by the path under the root.
    std::string FaultFromRoot(std::string error, const std::string& relative) const;

    // Sound clips from WAV files read their samples when first played rather than when loaded
    // (their headers are checked at load either way): for runs that never play a sound. Off by
    // default, so a game's first sound never waits on the disk.
    void SetSoundsReadWhenPlayed(bool whenPlayed);
    bool soundsReadWhenPlayed() const;

    // Any asset by type and path (data assets and registered asset loaders); cached; null with
    // the reason in `error`.
    std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& path, std::string& error);
    template <class A> std::shared_ptr<const A> Load(const std::string& path) {
        std::string error;
        auto asset = std::static_pointer_cast<const A>(LoadAsset(std::type_index(typeid(A)), path, error));
        if (!asset) {
            ReportLoadFailure(path, error);
        }
        return asset;
    }

private:
    friend class TemplateParser;

    void ReportLoadFailure(const std::string& path, const std::string& error);
    // The file a resource path resolved to before (and not forgotten since), or null.
    const std::filesystem::path* KnownFile(std::string_view resourcePath, std::string_view extension) const;
    // Resolve without handing out the file.
    bool Resolves(std::string_view resourcePath, std::string_view extension, std::string& error) const;
    // LoadTemplate that also hands out the partial tree of a file with faults.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path, std::vector<std::string>& errors,
                                                 std::shared_ptr<const Template>& partial);
    // The tree another Content made from the file at `file` (whose document is `document`), when
    // every file it was made from reads the same here and its layer names resolve alike; or null.
    std::shared_ptr<const Template> ReusableTemplate(const std::string& path,
                                                     const std::filesystem::path& file,
                                                     const std::shared_ptr<const Json>& document);
    // Loads and builds a file only to collect its faults; with a partial tree too, so one pass
    // names the faults of field values as well as those found while parsing.
    void CheckBuild(World& world, const std::string& path, std::vector<std::string>& faults);
    // True when `path` is being parsed (a nested template naming it closes a cycle); `chain`
    // spells the cycle out.
    bool IsLoadingTemplate(const std::string& path, std::string& chain) const;
    std::shared_ptr<const void> LoadDataAsset(const TypeInfo& type, const std::string& path,
                                              std::vector<std::string>& faults);
    // The names in scenes/index.json, with its faults.
    std::vector<std::string> ParseSceneList(std::vector<std::string>& faults) const;
    const std::vector<std::string>& Scenes();

    std::filesystem::path root_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};
