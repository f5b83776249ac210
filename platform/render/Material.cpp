/*
 * Builds materials, answers questions about their properties and turns JSON text into them. Load
 * fetches the text through Content and hands it to Parse, which checks syntax, nesting and outer
 * shape before it fills a new Material section by section. Getters, setters and the parser work on
 * the same property table, so values from a file and values set in code read alike. A fault at any
 * step drops the half-filled material and returns null with a message that says where it lies.
 */
#include "platform/render/Material.h"

#include "platform/content/Content.h"
#include "platform/content/JsonDepth.h"
#include "platform/content/JsonQuickParser.h"
#include "platform/render/Sprite.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Nothing else here refers to this object; it exists for what its constructor does at start-up.
AssetRegistration<Material> registration("materials/");

// Takes a "#" string or an array of three or four numbers. The array form writes `out` only after
// each element has passed, and does not clamp, so a channel above 1 is kept.
bool ReadColor(const nlohmann::json& v, Color& out) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The '#' is required but cut off before the hex parser sees the digits: "#FFAA00" goes in
        // as "FFAA00".
        return !s.empty() && s[0] == '#' && Color::TryParseHex(std::string_view(s).substr(1), out);
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        return false;
    }
    // Alpha starts at 1, so [1, 0.5, 0] becomes the opaque colour {1, 0.5, 0, 1}.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            return false;
        }
        channels[i] = v[i].get<float>();
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// The array and size tests must stay ahead of v[0] and v[1], because indexing a const JSON array
// past its end is undefined.
bool ReadVector2(const nlohmann::json& v, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// Keeps what follows the last '/': "metals/steel" gives "steel", and a path without a slash comes
// back whole. It strips no extension.
std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Parse starts from these defaults, so a file needs to name only what differs.
Material::Material(std::string name, std::string shader)
    : name_(std::move(name)), shader_(std::move(shader)) {
    properties_.SetColor(BASE_COLOR, Color::white);
    properties_.SetColor(EMISSION_COLOR, Color::black);
    // Called for its side effect: it makes the entry, so the property exists before a sprite is
    // set.
    properties_.Texture(MAIN_TEX);
}

// Object is default-constructed instead of copied from `other`, which gives the copy its own
// identity.
Material::Material(const Material& other)
    : Object(), name_(other.name_), shader_(other.shader_), properties_(other.properties_) {}

// A name may be in any of three tables. A texture entry counts even when it holds no sprite, so
// "_MainTex" is present on a new material.
bool Material::HasProperty(std::string_view property) const {
    return properties_.FindColor(property) != nullptr || properties_.FindFloat(property) != nullptr ||
           properties_.FindTexture(property) != nullptr;
}

Color Material::GetColor(std::string_view property) const {
    return properties_.GetColor(property);
}

float Material::GetFloat(std::string_view property) const {
    return properties_.GetFloat(property);
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    return properties_.GetTextureOffset(property);
}

// The fallback is one because a scale of zero would squeeze the whole surface onto a single
// texture point.
Vector2 Material::GetTextureScale(std::string_view property) const {
    const ShaderProperties::TextureEntry* t = properties_.FindTexture(property);
    return t != nullptr ? t->scale : Vector2::one;
}

// Null means either no such entry or an entry without a sprite; HasProperty tells the two apart.
std::shared_ptr<const Sprite> Material::GetTexture(std::string_view property) const {
    const ShaderProperties::TextureEntry* t = properties_.FindTexture(property);
    return t != nullptr ? t->texture : nullptr;
}

// Replaces the sprite alone; the entry's offset and scale stay. Passing null empties the sprite
// but leaves the entry in place.
void Material::SetTexture(std::string_view property, std::shared_ptr<const Sprite> texture) {
    properties_.Texture(property).texture = std::move(texture);
}

std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& name,
                                          const std::string& file, Content& content, std::string& error) {
    nlohmann::json doc;
    // The full parser runs only when the quick one turns the text down. Its third argument
    // switches exceptions off, so bad text ends as a discarded value that the next test catches.
    if (!JsonQuickParser::Parse(text, doc)) {
        doc = nlohmann::json::parse(text, nullptr, false);
    }
    if (doc.is_discarded()) {
        error = file + ": not valid JSON";
        return nullptr;
    }
    if (std::string deepest; !JsonDepthWithin(doc, MAX_JSON_DEPTH, deepest)) {
        error = file + ": " + deepest + ": nested more than " + std::to_string(MAX_JSON_DEPTH) +
                " arrays and objects deep";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = file + ": a material file holds one JSON object";
        return nullptr;
    }
    auto material = std::make_shared<Material>(name);
    // Records the message and yields nullptr, so `return fault(...)` both reports and leaves
    // Parse. `where` is the path inside the document, such as "/colors/_BaseColor".
    auto fault = [&](const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return nullptr;
    };
    for (const auto& [key, value] : doc.items()) {
        if (key == "shader") {
            // An empty name is refused; to keep the default shader a file leaves the key out.
            if (!value.is_string() || value.get<std::string>().empty()) {
                return fault("/shader", "expected a shader name");
            }
            material->shader_ = value.get<std::string>();
        } else if (key == "colors") {
            if (!value.is_object()) {
                return fault("/colors", "expected an object of colours");
            }
            for (const auto& [property, c] : value.items()) {
                Color color;
                if (!ReadColor(c, color)) {
                    return fault("/colors/" + property, "expected a colour [r, g, b, a] or \"#RRGGBB[AA]\"");
                }
                material->SetColor(property, color);
            }
        } else if (key == "floats") {
            if (!value.is_object()) {
                return fault("/floats", "expected an object of numbers");
            }
            for (const auto& [property, f] : value.items()) {
                // Integers count as numbers too, so 0 is stored as 0.0f.
                if (!f.is_number()) {
                    return fault("/floats/" + property, "expected a number");
                }
                material->SetFloat(property, f.get<float>());
            }
        } else if (key == "textures") {
            if (!value.is_object()) {
                return fault("/textures", "expected an object of textures");
            }
            for (const auto& [property, t] : value.items()) {
                const std::string where = "/textures/" + property;
                if (!t.is_object()) {
                    return fault(where,
                                 "expected {\"texture\": path, \"offset\": [x, y], \"scale\": [x, y]}");
                }
                // The entry is made even when the JSON object is empty. `entry` refers into the
                // material's own table, so the loop below should add no other property to this
                // material while it is in use.
                ShaderProperties::TextureEntry& entry = material->properties_.Texture(property);
                for (const auto& [field, v] : t.items()) {
                    if (field == "texture") {
                        if (!v.is_string()) {
                            return fault(where + "/texture", "expected a sprite path");
                        }
                        std::string reason;
                        // The cast is not checked at run time, so the type passed to LoadAsset and
                        // the type cast to must stay the same.
                        auto sprite = std::static_pointer_cast<const Sprite>(
                            content.LoadAsset(std::type_index(typeid(Sprite)), v.get<std::string>(), reason));
                        if (!sprite) {
                            // The loader's reason is passed on behind the path of the field that
                            // named the sprite.
                            return fault(where + "/texture", reason);
                        }
                        entry.texture = std::move(sprite);
                    } else if (field == "offset" || field == "scale") {
                        Vector2 xy;
                        if (!ReadVector2(v, xy)) {
                            return fault(where + "/" + field, "expected [x, y]");
                        }
                        (field == "offset" ? entry.offset : entry.scale) = xy;
                    } else {
                        return fault(where + "/" + field, "unknown field (texture, offset, scale)");
                    }
                }
            }
        } else {
            // A misspelt key such as "color" is an error at "/color" and is not skipped, so typing
            // mistakes show up at load time.
            return fault("/" + key, "unknown field (shader, colors, floats, textures)");
        }
    }
    return material;
}

// ReadFile fills both `text` and `file` and leaves its reason in `error` on failure. `file` serves
// only the messages; the material is named after the last part of `path`.
std::shared_ptr<const Material> AssetLoader<Material>::Load(Content& content, const std::string& path,
                                                            std::string& error) {
    std::filesystem::path file;
    std::string text;
    if (!content.ReadFile(path, ".json", text, file, error)) {
        return nullptr;
    }
    return Material::Parse(text, FileStem(path), file.string(), content, error);
}
