#pragma once
// Where a particle system's particles are born and which way they set off, in the system's
// own space: a point (every direction), a sphere or a hemisphere (+Z half) of `radius`, a cone
// along +Z opening by `angle` degrees from a disc of `radius`, a box of `boxSize` (moving along
// +Z), or the surface of a mesh (moving along the face normal, faces picked by area).

#include "core/Vector3.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string_view>
#include <vector>

enum class ParticleShapeType { Point, Sphere, Hemisphere, Cone, Box, Mesh };

template <> struct EnumNames<ParticleShapeType> {
    static inline const std::vector<std::string_view> names = {"Point", "Sphere", "Hemisphere",
                                                               "Cone",  "Box",    "Mesh"};
};

struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    Vector3 boxSize{1.0f, 1.0f, 1.0f};
    std::shared_ptr<const Mesh> mesh;

    static void Describe(TypeBuilder<ParticleShape>& t);
};
