/*
 * Applies `col` to the renderer's material once, at start, so a later change to `col` has no
 * effect by itself.
 */
#include "game/ColorSetter.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

void ColorSetter::OnStart() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    // A missing renderer and a missing material both end as null here, so one check covers both.
    Material* own = renderer != nullptr ? renderer->material() : nullptr;
    if (own == nullptr) {
        Log::Error("ColorSetter on \"" + name() + "\" needs a mesh renderer with a material to colour");
        return;
    }
    own->SetColor(Material::BASE_COLOR, col);
}

void ColorSetter::Describe(TypeBuilder<ColorSetter>& t) {
    t.Field("col", &ColorSetter::col);
}

static ComponentRegistration<ColorSetter> registration("ColorSetter");
