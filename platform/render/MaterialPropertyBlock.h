#pragma once
// Property overrides for one renderer, applied on top of its materials when it is drawn
// without copying or changing any material. Read a renderer's block, change it, write it back:
//   MaterialPropertyBlock block;
//   renderer.GetPropertyBlock(block);
//   block.SetColor("_BaseColor", Color::red);
//   renderer.SetPropertyBlock(block);

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/render/ShaderProperties.h"

#include <string_view>

class MaterialPropertyBlock {
public:
    void SetColor(std::string_view property, Color value) { properties_.SetColor(property, value); }
    void SetFloat(std::string_view property, float value) { properties_.SetFloat(property, value); }
    void SetTextureOffset(std::string_view property, Vector2 offset) {
        properties_.Texture(property).offset = offset;
    }

    // Values not overridden read as transparent black, 0 and a zero offset.
    Color GetColor(std::string_view property) const { return properties_.GetColor(property); }
    float GetFloat(std::string_view property) const { return properties_.GetFloat(property); }
    Vector2 GetTextureOffset(std::string_view property) const {
        return properties_.GetTextureOffset(property);
    }
    bool HasColor(std::string_view property) const { return properties_.FindColor(property) != nullptr; }
    bool HasFloat(std::string_view property) const { return properties_.FindFloat(property) != nullptr; }
    bool HasTextureOffset(std::string_view property) const {
        return properties_.FindTexture(property) != nullptr;
    }

    bool isEmpty() const { return properties_.empty(); }
    void Clear() { properties_.Clear(); }
    const ShaderProperties& properties() const { return properties_; }

private:
    ShaderProperties properties_;
};
