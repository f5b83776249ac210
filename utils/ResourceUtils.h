#pragma once
// Loads resources of the current world's content by folder and file name. Each returns the
// resource at the path, or null when there is none of that kind (the loader logs why).
// LoadObject and LoadSprite take the folder first; LoadLevel and LoadMaterial take the file
// first and have a default folder. Bonus levels live in "<folder>/_bonus/".

#include <memory>
#include <string>

class Material;
class Sprite;
class Template;

namespace TamberUtils::ResourceManagament {

class ResourceUtils {
public:
    static std::shared_ptr<const Template> LoadObject(const std::string& folder, const std::string& file);
    static std::shared_ptr<const Template> LoadLevel(const std::string& file, bool bonus = false,
                                                     const std::string& folder = "levels");
    static std::shared_ptr<const Sprite> LoadSprite(const std::string& folder, const std::string& file);
    static std::shared_ptr<const Material> LoadMaterial(const std::string& file,
                                                        const std::string& folder = "materials");

    // The paths the loaders use.
    static std::string LevelPath(const std::string& file, bool bonus = false,
                                 const std::string& folder = "levels");
};

} // namespace TamberUtils::ResourceManagament
