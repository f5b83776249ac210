/*
 * Recurses up the parent chain, multiplying each parent's world matrix on the left; a null parent
 * ends the recursion.
 */
#include "platform/render/WorldMatrix.h"

#include "platform/Transform.h"

namespace WorldMatrix {

Matrix4x4 Of(const Transform& transform) {
    Matrix4x4 local =
        Matrix4x4::TRS(transform.localPosition(), transform.localRotation(), transform.localScale());
    const Transform* parent = transform.parent();
    return parent != nullptr ? Of(*parent) * local : local;
}

} // namespace WorldMatrix
