#pragma once
// The resource root and everything loaded from it: the scene list, scene and template files
// (JSON entity trees), and assets (data assets, sprites, materials, sounds) by resource path.
// Paths are relative to the root and carry no extension ("levels/level-3" is
// content/levels/level-3.json); an absolute path or one that climbs out of the root is refused.
//
// Building never runs component hooks: the World runs creation on what was built.

#include <filesystem>
#include <functional>
#include <memory>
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

class Content {
public:
    explicit Content(std::filesystem::path root);
    ~Content();

    const std::filesystem::path& root() const { return root_; }

    // Turns an entity's "layer" name into a physics layer index (nullopt: no such layer). The
    // physics installs it when the World is made, from content/physics.json.
    std::function<std::optional<int>(std::string_view)> layerResolver;

    // Scenes by build index, from scenes/index.json ({"scenes": ["game", ...]}).
    int SceneCount();
    // -1 when there is no such scene.
    int SceneIndexOf(std::string_view name);
    // Empty when the index is out of range.
    std::string SceneNameAt(int index);

    // The file behind a resource path with the given extension, or an error message.
    bool Resolve(std::string_view resourcePath, std::string_view extension, std::filesystem::path& file,
                 std::string& error) const;

    // A parsed template (an entity tree), cached per path. Null with the faults in `errors`.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path, std::vector<std::string>& errors);
    // Same, with the faults written to the log.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);

    // Builds the roots of scene `name` into the world, fields set and references resolved, no
    // hooks run. On any fault nothing is left in the world and every fault is in `errors`.
    bool BuildScene(World& world, const std::string& name, std::vector<Entity*>& roots,
                    std::vector<std::string>& errors);
    // Builds a copy of a template under `parent` (null: a root) at the template's stored local
    // placement. Null with the faults in `errors`.
    Entity* BuildTemplate(World& world, const Template& source, Transform* parent, std::vector<std::string>& errors);
    // Builds a copy of a live entity's subtree under `parent`, described fields copied and
    // references into the subtree remapped.
    Entity* BuildCopy(World& world, const Entity& source, Transform* parent);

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
    void ReportLoadFailure(const std::string& path, const std::string& error);

    std::filesystem::path root_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};
