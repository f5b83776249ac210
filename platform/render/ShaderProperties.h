#pragma once
// Named shader inputs: colours, floats and textures with their offset and scale, kept in the
// order they were first set. Materials hold a full set; per-renderer override blocks hold only
// the values they override. Setting a property that already exists allocates nothing.

#include "core/Color.h"
#include "core/Vector2.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Sprite;

class ShaderProperties {
public:
    struct ColorEntry {
        std::string name;
        Color value;
    };
    struct FloatEntry {
        std::string name;
        float value = 0.0f;
    };
    struct TextureEntry {
        std::string name;
        std::shared_ptr<const Sprite> texture;
        Vector2 offset;
        Vector2 scale{1.0f, 1.0f};
    };

    const Color* FindColor(std::string_view name) const;
    const float* FindFloat(std::string_view name) const;
    const TextureEntry* FindTexture(std::string_view name) const;
    // The values, or what an unset property reads as: transparent black, 0, a zero offset.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;

    void SetColor(std::string_view name, Color value);
    void SetFloat(std::string_view name, float value);
    // The texture entry of that name, added (no texture, offset 0, scale 1) when absent.
    TextureEntry& Texture(std::string_view name);

    const std::vector<ColorEntry>& colors() const { return colors_; }
    const std::vector<FloatEntry>& floats() const { return floats_; }
    const std::vector<TextureEntry>& textures() const { return textures_; }

    bool empty() const { return colors_.empty() && floats_.empty() && textures_.empty(); }
    void Clear();

private:
    std::vector<ColorEntry> colors_;
    std::vector<FloatEntry> floats_;
    std::vector<TextureEntry> textures_;
};
