/*
 * Resolves what each material slot draws from two parallel lists and an override block. The shared
 * list sets the slot count, and a non-null entry in the own list hides the shared one. The methods
 * here that change the lists leave the own list empty or equally long. The Resolved getters ask
 * the block first, then the slot's material, then fall back to a default.
 */
#include "platform/render/Renderer.h"

const Material* Renderer::sharedMaterial(int index) const {
    if (index < 0 || index >= materialCount()) {
        return nullptr;
    }
    size_t i = static_cast<size_t>(index);
    if (i < ownMaterials_.size() && ownMaterials_[i]) {
        return ownMaterials_[i].get();
    }
    return sharedMaterials_[i].get();
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    ownMaterials_.resize(sharedMaterials_.size());
    for (size_t i = 0; i < sharedMaterials_.size(); ++i) {
        // Only gaps are filled, so earlier copies and materials given through SetMaterial keep
        // their changes.
        if (!ownMaterials_[i] && sharedMaterials_[i]) {
            ownMaterials_[i] = std::make_shared<Material>(*sharedMaterials_[i]);
        }
    }
    return ownMaterials_;
}

Material* Renderer::material(int index) {
    if (index < 0 || index >= materialCount()) {
        return nullptr;
    }
    return materials()[static_cast<size_t>(index)].get();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<const Material>> list) {
    sharedMaterials_ = std::move(list);
    ownMaterials_.clear();
}

// Callers reject a negative index first. With one slot, index 3 grows the list to four, the new
// ones null.
void Renderer::EnsureSlot(int index) {
    if (index >= materialCount()) {
        sharedMaterials_.resize(static_cast<size_t>(index) + 1);
    }
    if (!ownMaterials_.empty()) {
        ownMaterials_.resize(sharedMaterials_.size());
    }
}

void Renderer::SetSharedMaterial(std::shared_ptr<const Material> m, int index) {
    if (index < 0) {
        return;
    }
    EnsureSlot(index);
    sharedMaterials_[static_cast<size_t>(index)] = std::move(m);
    // Without dropping the copy, sharedMaterial would go on returning it instead of the new
    // material.
    if (!ownMaterials_.empty()) {
        ownMaterials_[static_cast<size_t>(index)].reset();
    }
}

void Renderer::SetMaterial(std::shared_ptr<Material> m, int index) {
    if (index < 0) {
        return;
    }
    EnsureSlot(index);
    ownMaterials_.resize(sharedMaterials_.size());
    // Both lists hold the same object, so the shared list takes its reference before the move
    // below empties m.
    sharedMaterials_[static_cast<size_t>(index)] = m;
    ownMaterials_[static_cast<size_t>(index)] = std::move(m);
}

Color Renderer::ResolvedColor(int index, std::string_view property) const {
    // The block knows no slots: an override applies at every index, even one with no material.
    if (const Color* c = block_.properties().FindColor(property)) {
        return *c;
    }
    const Material* m = sharedMaterial(index);
    return m != nullptr ? m->GetColor(property) : Color::clear;
}

float Renderer::ResolvedFloat(int index, std::string_view property) const {
    if (const float* f = block_.properties().FindFloat(property)) {
        return *f;
    }
    const Material* m = sharedMaterial(index);
    return m != nullptr ? m->GetFloat(property) : 0.0f;
}

Vector2 Renderer::ResolvedTextureOffset(int index, std::string_view property) const {
    if (const ShaderProperties::TextureEntry* t = block_.properties().FindTexture(property)) {
        return t->offset;
    }
    const Material* m = sharedMaterial(index);
    return m != nullptr ? m->GetTextureOffset(property) : Vector2::zero;
}
