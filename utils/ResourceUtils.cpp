/*
 * Builds a path from folder and file, gets the running world's Content and asks it for a template,
 * sprite or material. Each loader goes through CurrentContent, so with no world running it logs
 * the path and returns null. A null result can therefore mean either that there is no world or
 * that the content did not supply the resource.
 */
#include "utils/ResourceUtils.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace TamberUtils::ResourceManagament {

namespace {

// The pointer is borrowed from the current world, so it is looked up for each load and not kept.
// `path` serves only the error message.
Content* CurrentContent(const std::string& path) {
    World* world = World::Current();
    if (world == nullptr) {
        Log::Error("cannot load \"" + path + "\": no world is running");
        return nullptr;
    }
    return &world->content();
}

} // namespace

std::shared_ptr<const Template> ResourceUtils::LoadObject(const std::string& folder,
                                                          const std::string& file) {
    const std::string path = folder + "/" + file;
    Content* content = CurrentContent(path);
    return content != nullptr ? content->LoadTemplate(path) : nullptr;
}

// File "boss" in folder "levels" gives "levels/boss", or "levels/_bonus/boss" when `bonus` is
// true.
std::string ResourceUtils::LevelPath(const std::string& file, bool bonus, const std::string& folder) {
    return folder + (bonus ? "/_bonus/" : "/") + file;
}

std::shared_ptr<const Template> ResourceUtils::LoadLevel(const std::string& file, bool bonus,
                                                         const std::string& folder) {
    // Levels are loaded as templates, just as in LoadObject; only the way the path is built
    // differs.
    const std::string path = LevelPath(file, bonus, folder);
    Content* content = CurrentContent(path);
    return content != nullptr ? content->LoadTemplate(path) : nullptr;
}

std::shared_ptr<const Sprite> ResourceUtils::LoadSprite(const std::string& folder, const std::string& file) {
    const std::string path = folder + "/" + file;
    Content* content = CurrentContent(path);
    return content != nullptr ? content->Load<Sprite>(path) : nullptr;
}

std::shared_ptr<const Material> ResourceUtils::LoadMaterial(const std::string& file,
                                                            const std::string& folder) {
    const std::string path = folder + "/" + file;
    Content* content = CurrentContent(path);
    return content != nullptr ? content->Load<Material>(path) : nullptr;
}

} // namespace TamberUtils::ResourceManagament
