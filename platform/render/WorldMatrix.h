#pragma once
// The local-to-world matrix of a transform, built from the chain of local placements, so it is
// exact even under rotated parents with non-uniform scale (where position, rotation and lossy
// scale alone would lose the shear). Front ends draw meshes, sprites and labels with it.

#include "core/Matrix4x4.h"

class Transform;

namespace WorldMatrix {
Matrix4x4 Of(const Transform& transform);
} // namespace WorldMatrix
