#pragma once
// Base of everything drawn in the 3D scene with materials. A renderer draws its shared
// materials (from scene data) until its own materials are asked for: the first call to
// material() or materials() copies every material of this renderer, and from then on changes go
// to the copies alone, so renderers that share a material change independently. An override
// block changes what is drawn for this renderer without copying or touching any material.
//
// A front end draws slot i with DrawnMaterial(i) and reads each property through the Resolved*
// getters, which apply the override block.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

#include <memory>
#include <string_view>
#include <vector>

class Renderer : public Component {
public:
    int materialCount() const { return static_cast<int>(sharedMaterials_.size()); }

    // The material drawn in a slot: this renderer's copy once it has one, else the shared
    // material. Null for an empty or missing slot.
    const Material* sharedMaterial(int index = 0) const;
    const Material* DrawnMaterial(int index) const { return sharedMaterial(index); }
    // This renderer's own material in a slot, copying every slot on the first request. Null
    // for a missing slot or a slot with no material.
    Material* material(int index = 0);
    const std::vector<std::shared_ptr<Material>>& materials();
    bool hasOwnMaterials() const { return !ownMaterials_.empty(); }

    // Replaces the shared materials and forgets any copies.
    void SetSharedMaterials(std::vector<std::shared_ptr<const Material>> list);
    void SetSharedMaterial(std::shared_ptr<const Material> m, int index = 0);
    // Hands the renderer a material it owns from now on (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> m, int index = 0);

    // Copies this renderer's overrides into `out` (emptying it first).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // A property as drawn in a slot: the override when the block has one, else the material's.
    Color ResolvedColor(int index, std::string_view property) const;
    float ResolvedFloat(int index, std::string_view property) const;
    Vector2 ResolvedTextureOffset(int index, std::string_view property) const;

protected:
    template <class T> static void DescribeBase(TypeBuilder<T>& t) {
        t.Field("materials", &Renderer::sharedMaterials_);
    }

private:
    void EnsureSlot(int index);

    std::vector<std::shared_ptr<const Material>> sharedMaterials_;
    // Empty until copies are made or given; then one entry per slot (null where none yet).
    std::vector<std::shared_ptr<Material>> ownMaterials_;
    MaterialPropertyBlock block_;
};
