/*
 * Keeps each kind of property in its own vector and finds names by linear scan. The setters and
 * Texture reuse a matching entry or append one, which keeps names unique within a kind. The Find
 * functions report an unset property as null, and the Get functions turn that null into a default.
 * As the lists are separate, one name can hold a colour and a float at once.
 */
#include "platform/render/ShaderProperties.h"

#include "platform/render/Sprite.h"

namespace {

template <class E> E* FindEntry(std::vector<E>& list, std::string_view name) {
    for (E& e : list) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

template <class E> const E* FindEntry(const std::vector<E>& list, std::string_view name) {
    for (const E& e : list) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

// The pointer reaches into the vector, so adding another colour or calling Clear can invalidate
// it.
const Color* ShaderProperties::FindColor(std::string_view name) const {
    const ColorEntry* e = FindEntry(colors_, name);
    return e != nullptr ? &e->value : nullptr;
}

const float* ShaderProperties::FindFloat(std::string_view name) const {
    const FloatEntry* e = FindEntry(floats_, name);
    return e != nullptr ? &e->value : nullptr;
}

const ShaderProperties::TextureEntry* ShaderProperties::FindTexture(std::string_view name) const {
    return FindEntry(textures_, name);
}

void ShaderProperties::SetColor(std::string_view name, Color value) {
    if (ColorEntry* e = FindEntry(colors_, name)) {
        e->value = value;
        return;
    }
    colors_.push_back({std::string(name), value});
}

void ShaderProperties::SetFloat(std::string_view name, float value) {
    if (FloatEntry* e = FindEntry(floats_, name)) {
        e->value = value;
        return;
    }
    floats_.push_back({std::string(name), value});
}

ShaderProperties::TextureEntry& ShaderProperties::Texture(std::string_view name) {
    if (TextureEntry* e = FindEntry(textures_, name)) {
        return *e;
    }
    // Appending may move the entries, so a reference from an earlier call must not be kept while
    // new names are added.
    textures_.push_back({std::string(name), nullptr, Vector2::zero, Vector2::one});
    return textures_.back();
}

void ShaderProperties::Clear() {
    colors_.clear();
    floats_.clear();
    textures_.clear();
}

Color ShaderProperties::GetColor(std::string_view name) const {
    const Color* c = FindColor(name);
    return c != nullptr ? *c : Color::clear;
}

// An unset float and one set to 0 read alike here; FindFloat tells them apart.
float ShaderProperties::GetFloat(std::string_view name) const {
    const float* f = FindFloat(name);
    return f != nullptr ? *f : 0.0f;
}

Vector2 ShaderProperties::GetTextureOffset(std::string_view name) const {
    const TextureEntry* t = FindTexture(name);
    return t != nullptr ? t->offset : Vector2::zero;
}
