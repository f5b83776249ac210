// The mesh upload's flat layout: every triangle must end on a vertex carrying its own face's
// normal (the vertex shader lights a face from that one vertex), with the triangles, their
// winding and their corners' positions and texture coordinates unchanged.

#include "app/render/GlMeshCache.h"

#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t F = GlMeshCache::FLOATS_PER_VERTEX;

Vector3 At(const std::vector<float>& v, uint32_t i, size_t offset) {
    return {v[i * F + offset], v[i * F + offset + 1], v[i * F + offset + 2]};
}

// Eight corners shared by the six faces of a cube: every corner is on three planes.
std::shared_ptr<const Mesh> SharedCornerCube() {
    std::vector<Vector3> p;
    for (int i = 0; i < 8; ++i) {
        p.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    }
    std::vector<uint32_t> quads = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    std::vector<uint32_t> indices;
    for (size_t q = 0; q < quads.size(); q += 4) {
        indices.insert(indices.end(),
                       {quads[q], quads[q + 1], quads[q + 2], quads[q], quads[q + 2], quads[q + 3]});
    }
    std::vector<Vector2> uvs(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        uvs[i] = {p[i].x + p[i].z, p[i].y};
    }
    return std::make_shared<Mesh>("shared cube", p, std::vector<Vector3>(p.size(), Vector3::up), uvs,
                                  indices);
}

// Two triangles of one plane sharing a diagonal, and a sliver with no area.
std::shared_ptr<const Mesh> QuadWithSliver() {
    std::vector<Vector3> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    std::vector<Vector2> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}};
    return std::make_shared<Mesh>("quad", p, std::vector<Vector3>(p.size(), Vector3::back), uvs,
                                  std::vector<uint32_t>{0, 2, 1, 0, 3, 2, 0, 1, 4});
}

TEST(GlMeshCacheTest, EveryTriangleEndsOnAVertexWithItsFaceNormalAndKeepsItsCorners) {
    const std::vector<std::shared_ptr<const Mesh>> meshes = {Mesh::Primitive(MeshKind::Cube),
                                                             Mesh::Sphere(4, 6), Mesh::Cylinder(8),
                                                             SharedCornerCube(), QuadWithSliver()};
    for (const auto& mesh : meshes) {
        SCOPED_TRACE(mesh->name());
        const GlMeshCache::FlatMesh flat = GlMeshCache::Flatten(*mesh);
        ASSERT_EQ(flat.indices.size(), mesh->indices().size());
        ASSERT_EQ(flat.vertices.size() % F, 0u);
        const auto& positions = mesh->positions();
        for (size_t t = 0; t < flat.indices.size(); t += 3) {
            const uint32_t* in = &mesh->indices()[t];
            const uint32_t* out = &flat.indices[t];
            // The same corners in the same turn (so the same winding), started anywhere.
            int start = -1;
            for (int k = 0; k < 3; ++k) {
                if (At(flat.vertices, out[0], 0) == positions[in[k]] &&
                    At(flat.vertices, out[1], 0) == positions[in[(k + 1) % 3]] &&
                    At(flat.vertices, out[2], 0) == positions[in[(k + 2) % 3]]) {
                    start = k;
                }
            }
            ASSERT_GE(start, 0) << "triangle " << t / 3;
            for (int k = 0; k < 3; ++k) {
                const uint32_t corner = in[(start + k) % 3];
                EXPECT_EQ(flat.vertices[out[k] * F + 3], mesh->uvs()[corner].x);
                EXPECT_EQ(flat.vertices[out[k] * F + 4], mesh->uvs()[corner].y);
            }
            const Vector3 a = positions[in[0]];
            Vector3 face = Vector3::Cross(positions[in[1]] - a, positions[in[2]] - a);
            face = face.sqrMagnitude() > 0.0f ? face.normalized() : Vector3::up;
            EXPECT_LT((At(flat.vertices, out[2], 5) - face).magnitude(), 1e-4f) << "triangle " << t / 3;
        }
    }
}

TEST(GlMeshCacheTest, CornersAreCopiedOnlyWhereFacesOfDifferentPlanesMeet) {
    // The quad's two triangles share all four corners and the sliver ends on its own fifth.
    EXPECT_EQ(GlMeshCache::Flatten(*QuadWithSliver()).vertices.size() / F, 5u);
    // The built-in cube has four corners of its own per face: nothing to copy.
    const auto& cube = *Mesh::Primitive(MeshKind::Cube);
    EXPECT_EQ(GlMeshCache::Flatten(cube).vertices.size() / F, cube.positions().size());
    // Eight corners on three planes each: some faces need copies, but far fewer than a corner
    // per triangle's end.
    const size_t shared = GlMeshCache::Flatten(*SharedCornerCube()).vertices.size() / F;
    EXPECT_GT(shared, 8u);
    EXPECT_LE(shared, 14u);
}

} // namespace
