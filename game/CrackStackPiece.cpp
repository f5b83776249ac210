/*
 * Overrides the health steps of a stack piece so that its cracks follow the health. ResetHealth
 * clears the cracks and Degrade redraws them for the health left, both through SetCrackAlpha,
 * while a used-up piece goes to Demolish instead. ValidateData protects the division in Degrade by
 * refusing a health below 1.
 */
#include "game/CrackStackPiece.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

void CrackStackPiece::SetCrackAlpha(float alpha) {
    // Falls back to the renderer on this object and keeps it in `mr`, so later calls need no new
    // look-up.
    if (!mr) {
        mr = GetComponent<MeshRenderer>();
    }
    MeshRenderer* renderer = mr.Get();
    if (renderer == nullptr) {
        Log::Error("crack piece \"" + name() + "\" has no mesh renderer to show its cracks on");
        return;
    }
    for (int index : materialIndexes) {
        // material() hands out this renderer's own copy, made on the first request.
        if (Material* m = renderer->material(index)) {
            m->SetFloat(ALPHA, alpha);
        } else {
            Log::Error("crack piece \"" + name() + "\": its renderer has no material in slot " +
                       std::to_string(index));
        }
    }
}

void CrackStackPiece::ResetHealth() {
    currentH = health;
    SetCrackAlpha(0.0f);
}

int CrackStackPiece::Degrade(int a) {
    const int v = currentH + a;
    currentH = v;
    // Below 0 the remainder goes back to the caller; exactly 0 breaks the piece with nothing left
    // over.
    if (v < 0) {
        Demolish();
        return v;
    }
    if (v == 0) {
        Demolish();
        return 0;
    }
    // With health 4, having 3 left gives 1 - 2/4 = 0.5 and having 1 left gives 1 - 0/4 = 1, so the
    // cracks are full on the last point. The casts prevent integer division, which would turn 2/4
    // into 0.
    SetCrackAlpha(1.0f - static_cast<float>(v - 1) / static_cast<float>(health));
    return 0;
}

bool CrackStackPiece::ValidateData(std::string& error) const {
    if (health < 1) {
        error = "health must be at least 1 for the cracks to show (it is " + std::to_string(health) + ")";
        return false;
    }
    for (int index : materialIndexes) {
        if (index < 0) {
            error = "materialIndexes holds " + std::to_string(index) + ", which is no material slot";
            return false;
        }
        // The upper bound can be checked only when a renderer is found; `mr` is preferred, as in
        // SetCrackAlpha.
        if (const MeshRenderer* renderer = mr.Get() != nullptr ? mr.Get() : GetComponent<MeshRenderer>()) {
            if (index >= renderer->materialCount()) {
                error = "materialIndexes holds " + std::to_string(index) + " but the renderer has " +
                        std::to_string(renderer->materialCount()) + " material slots";
                return false;
            }
        }
    }
    return true;
}

void CrackStackPiece::Describe(TypeBuilder<CrackStackPiece>& t) {
    DescribeBase(t);
    t.Field("mr", &CrackStackPiece::mr).Field("materialIndexes", &CrackStackPiece::materialIndexes);
}

static ComponentRegistration<CrackStackPiece> registration("CrackStackPiece");
