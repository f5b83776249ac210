/*
 * Converts the anchor's world position into the parent's space, so the anchor may sit at any depth
 * under the piece; an unset anchor is reported and replaced by the piece itself.
 */
#include "game/NextPointStackPiece.h"

#include "platform/Entity.h"
#include "platform/Log.h"

Vector3 NextPointStackPiece::GetNextPiecePointLocal() const {
    const Transform* anchor = nextPoint.Get();
    if (anchor == nullptr) {
        Log::Error("stack piece \"" + name() + "\" has no nextPoint; the next piece goes at its own place");
        anchor = &transform();
    }
    const Vector3 world = anchor->position();
    const Transform* parent = transform().parent();
    return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

static ComponentRegistration<NextPointStackPiece> registration("NextPointStackPiece");
