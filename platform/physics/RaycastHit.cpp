/*
 * Resolves the entity reference anew at each call and caches nothing.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/Entity.h"

Transform* RaycastHit::transform() const {
    Entity* e = entity.Get();
    return e != nullptr ? &e->transform() : nullptr;
}
