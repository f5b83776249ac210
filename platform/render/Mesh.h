#pragma once
// Triangle geometry in the mesh's own space: positions, normals, texture coordinates and a
// triangle list. Triangles are wound so that Cross(b - a, c - a) points out of the surface, the
// side its normals face. The built-in primitives match the usual editor ones: a unit cube, a
// sphere of diameter 1, a cylinder of diameter 1 and height 2, a 1 x 1 quad in the XY plane
// facing -Z (towards a camera that looks along +Z) and a 10 x 10 plane in the XZ plane facing
// +Y. Mesh files are Wavefront OBJ ("meshes/arm" is content/meshes/arm.obj), read as written.

#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/MeshKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Content;

class Mesh {
public:
    Mesh(std::string name, std::vector<Vector3> positions, std::vector<Vector3> normals,
         std::vector<Vector2> uvs, std::vector<uint32_t> indices);

    // The shared built-in mesh of a kind; null for MeshKind::File.
    static std::shared_ptr<const Mesh> Primitive(MeshKind kind);
    // A new sphere of diameter 1 with `rings` bands from pole to pole and `segments` around
    // (the built-in one has 16 and 24); a front end draws coarser ones where a sphere is small.
    static std::shared_ptr<const Mesh> Sphere(int rings, int segments);
    // A new cylinder of diameter 1 and height 2 with `segments` around (the built-in one has 24).
    static std::shared_ptr<const Mesh> Cylinder(int segments);
    // Reads OBJ text (v, vt, vn and f statements; polygons are fanned into triangles; normals
    // are made from the faces when the file has none). Null with "file:line: reason" in `error`.
    static std::shared_ptr<const Mesh> ParseObj(const std::string& text, std::string name,
                                                const std::string& file, std::string& error);

    const std::string& name() const { return name_; }
    const std::vector<Vector3>& positions() const { return positions_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uvs() const { return uvs_; }
    // Three vertex indices per triangle.
    const std::vector<uint32_t>& indices() const { return indices_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    Vector3 boundsMin() const { return boundsMin_; }
    Vector3 boundsMax() const { return boundsMax_; }

private:
    std::string name_;
    std::vector<Vector3> positions_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uvs_;
    std::vector<uint32_t> indices_;
    Vector3 boundsMin_;
    Vector3 boundsMax_;
};

template <> struct AssetLoader<Mesh> {
    static std::shared_ptr<const Mesh> Load(Content& content, const std::string& path, std::string& error);
};
