#pragma once
// Meshes on the GPU: each mesh's corners (position, texture coordinate and a face normal, in the
// mesh's units) in one vertex buffer and its triangles in an index buffer, behind a vertex
// array that also reads the per-instance attributes (placement, colours, texture transform) from the shared
// instance buffer. A mesh is uploaded the first time it is drawn and kept while the cache lives (meshes are
// shared, read-only assets, so nothing goes stale).
//
// Attribute slots: 0 position, 1 texture coordinate, 2-5 model matrix columns, 6 colour,
// 7 emission (w: crack alpha), 8 texture offset (xy) and scale (zw), 9 face normal.

#include "app/render/Gl.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Mesh;

// What one instance of a mesh carries, as the instance buffer holds it.
struct MeshInstanceData {
    float model[16];
    float color[4];
    float emission[4];
    float uvTransform[4];
};

class GlMeshCache {
public:
    struct Entry {
        GLuint vertexArray = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
    };

    // A mesh as uploaded: per vertex FLOATS_PER_VERTEX floats (position, texture coordinate,
    // normal) and three indices per triangle, the same triangles wound the same way. Each
    // triangle ends on a vertex that carries its face's normal, so a flat output of the vertex
    // shader (which takes a triangle's last vertex) is the face's own: corners shared by faces
    // of one plane stay shared, others are copied.
    struct FlatMesh {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
    };
    static constexpr size_t FLOATS_PER_VERTEX = 8;
    static FlatMesh Flatten(const Mesh& mesh);

    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    const Entry& Get(const std::shared_ptr<const Mesh>& mesh);

    // Binds the mesh's vertex array with its instance attributes reading `instanceBuffer` from
    // instance number `firstInstance` on (ES 3.0 has no base-instance draws).
    void Bind(const Entry& entry, GLuint instanceBuffer, size_t firstInstance) const;

    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Held {
        std::shared_ptr<const Mesh> mesh;
        Entry entry;
    };
    std::unordered_map<const Mesh*, Held> entries_;
};
