#pragma once
// Which mesh a mesh renderer draws: one of the built-in primitives or a mesh file.

#include "platform/content/TypeRegistry.h"

#include <string_view>
#include <vector>

enum class MeshKind { Cube, Sphere, Cylinder, Quad, Plane, File };

template <> struct EnumNames<MeshKind> {
    static inline const std::vector<std::string_view> names = {"Cube", "Sphere", "Cylinder",
                                                               "Quad", "Plane",  "File"};
};
