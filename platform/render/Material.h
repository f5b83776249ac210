#pragma once
// How a surface is shaded: a shader name the front end picks its program by, and named shader
// properties ("_BaseColor", "_EmissionColor", "_Alpha", "_MainTex" with its offset). Material
// assets come from content/materials/<name>.json and are shared read-only by every renderer
// that names them; a renderer asked for its own materials gets copies it alone changes.
//
// Asset file:
//   { "shader": "Lit",
//     "colors":   { "_BaseColor": "#FFAA00", "_EmissionColor": [0, 0, 0, 1] },
//     "floats":   { "_Alpha": 0 },
//     "textures": { "_MainTex": { "texture": "sprites/belt", "offset": [0, 0], "scale": [1, 1] } } }
// Every key is optional. A new material has "_BaseColor" white, "_EmissionColor" black and a
// "_MainTex" entry with no texture, offset 0 and scale 1.

#include "core/Color.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/ShaderProperties.h"

#include <memory>
#include <string>
#include <string_view>

class Content;
class Sprite;

class Material : public Object {
public:
    static constexpr std::string_view BASE_COLOR = "_BaseColor";
    static constexpr std::string_view EMISSION_COLOR = "_EmissionColor";
    static constexpr std::string_view MAIN_TEX = "_MainTex";
    static constexpr std::string_view DEFAULT_SHADER = "Lit";

    explicit Material(std::string name = "Material", std::string shader = std::string(DEFAULT_SHADER));
    // A copy with the same name, shader and properties, and an identity of its own.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    // Reads a material file; null with the reason, naming the file, in `error`. Texture paths
    // are loaded through `content`.
    static std::shared_ptr<Material> Parse(const std::string& text, const std::string& name,
                                           const std::string& file, Content& content, std::string& error);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }

    bool HasProperty(std::string_view property) const;
    // Missing colours read as transparent black, missing floats as 0, missing offsets as 0 and
    // missing scales as 1.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value) { properties_.SetColor(property, value); }
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value) { properties_.SetFloat(property, value); }
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset) {
        properties_.Texture(property).offset = offset;
    }
    // Moves a texture's offset along X by `dx` and puts its Y offset at 0, with one look-up of
    // the property (a belt scrolls its texture every frame).
    void ScrollTextureX(std::string_view property, float dx) {
        Vector2& offset = properties_.Texture(property).offset;
        offset.x += dx;
        offset.y = 0.0f;
    }
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale) {
        properties_.Texture(property).scale = scale;
    }
    std::shared_ptr<const Sprite> GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<const Sprite> texture);

    // The main colour ("_BaseColor").
    Color color() const { return GetColor(BASE_COLOR); }
    void SetColor(Color value) { SetColor(BASE_COLOR, value); }
    Vector2 mainTextureOffset() const { return GetTextureOffset(MAIN_TEX); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(MAIN_TEX, offset); }

    const ShaderProperties& properties() const { return properties_; }

private:
    std::string name_;
    std::string shader_;
    ShaderProperties properties_;
};

template <> struct AssetLoader<Material> {
    static std::shared_ptr<const Material> Load(Content& content, const std::string& path,
                                                std::string& error);
};
