#pragma once
// Meshes on the GPU: each mesh's triangles in one vertex buffer, every triangle with corners of
// its own (position, texture coordinate and the face's normal, all in the mesh's units), behind a vertex
// array that also reads the per-instance attributes (placement, colours, texture transform) from the shared
// instance buffer. A mesh is uploaded the first time it is drawn and kept while the cache lives (meshes are
// shared, read-only assets, so nothing goes stale).
//
// Attribute slots: 0 position, 1 texture coordinate, 2-5 model matrix columns, 6 colour,
// 7 emission (w: crack alpha), 8 texture offset (xy) and scale (zw), 9 face normal.

#include "app/render/Gl.h"

#include <memory>
#include <unordered_map>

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
        GLsizei vertexCount = 0;
    };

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
