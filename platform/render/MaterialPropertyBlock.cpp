/*
 * Reads one renderer's overrides by property name; a look-up that finds nothing gives a neutral
 * value, so callers needing to know whether an override exists must ask the Has methods.
 */
#include "platform/render/MaterialPropertyBlock.h"

Color MaterialPropertyBlock::GetColor(std::string_view property) const {
    const Color* c = properties_.FindColor(property);
    return c != nullptr ? *c : Color::clear;
}

float MaterialPropertyBlock::GetFloat(std::string_view property) const {
    const float* f = properties_.FindFloat(property);
    return f != nullptr ? *f : 0.0f;
}

Vector2 MaterialPropertyBlock::GetTextureOffset(std::string_view property) const {
    const ShaderProperties::TextureEntry* t = properties_.FindTexture(property);
    return t != nullptr ? t->offset : Vector2::zero;
}
