/*
 * OnStart picks up the renderer's material once, and OnFrame then shifts its texture by the
 * frame's duration, so the speed does not depend on the frame rate.
 */
#include "game/BantMove.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

void BantMove::OnStart() {
    Renderer* renderer = GetComponent<Renderer>();
    Material* own = renderer != nullptr ? renderer->material() : nullptr;
    if (own == nullptr) {
        Log::Error("BantMove on \"" + name() + "\" needs a renderer with a material to scroll");
        return;
    }
    mat = own;
}

void BantMove::OnFrame() {
    // Only a picture shows the scroll: where nothing draws the world it rests.
    Material* m = mat.Get();
    // The handle is empty when OnStart found no material or the material has since been destroyed.
    if (m == nullptr || !world().drawn()) {
        return;
    }
    m->ScrollTextureX(Material::MAIN_TEX, Time::deltaTime());
}

static ComponentRegistration<BantMove> registration("BantMove");
