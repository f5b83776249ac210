/*
 * Turns a mesh into GL buffers the first time it is asked for and hands back the same buffers
 * afterwards. Get looks the mesh up by address; on a miss it has Flatten settle which vertex
 * carries each face's normal, uploads the result and records the vertex layout in a vertex array.
 * Bind then aims that array's per-instance slots at a place in the caller's instance buffer, so it
 * follows Get and comes before the draw. Uploading, binding and destruction all need the GL
 * context current.
 */
#include "app/render/GlMeshCache.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr GLuint NORMAL_SLOT = 9;
// Normals closer than this (squared distance of unit vectors) are one face's.
constexpr float SAME_NORMAL = 1e-8f;

} // namespace

GlMeshCache::FlatMesh GlMeshCache::Flatten(const Mesh& mesh) {
    const auto& positions = mesh.positions();
    const auto& uvs = mesh.uvs();
    FlatMesh flat;
    flat.indices = mesh.indices();
    // Which of the mesh's corners each vertex copies, and the normal it carries (claimed by the
    // first triangle that ends on it).
    std::vector<uint32_t> source(positions.size());
    std::vector<Vector3> normals(positions.size());
    std::vector<bool> claimed(positions.size(), false);
    for (uint32_t i = 0; i < source.size(); ++i) {
        source[i] = i;
    }
    for (size_t t = 0; t + 2 < flat.indices.size(); t += 3) {
        uint32_t* corners = &flat.indices[t];
        const Vector3 a = positions[corners[0]];
        Vector3 normal = Vector3::Cross(positions[corners[1]] - a, positions[corners[2]] - a);
        // A triangle without area has a zero cross product, which has no direction to normalise,
        // so it takes the up vector.
        normal = normal.sqrMagnitude() > 0.0f ? normal.normalized() : Vector3::up;
        // Turn the corners round (the winding stays) so the triangle ends on a corner that is
        // free or already carries this normal; failing that, the last corner is copied.
        int turn = -1;
        // Turn k brings corner (k + 2) % 3 to the end: for corners 7 8 9, k = 1 tests 7 and the
        // rotation gives 8 9 7. Trying 0 first leaves the triangle alone where it already fits.
        for (int k = 0; k < 3 && turn < 0; ++k) {
            const uint32_t c = corners[(k + 2) % 3];
            if (!claimed[c] || (normals[c] - normal).sqrMagnitude() <= SAME_NORMAL) {
                turn = k;
            }
        }
        if (turn > 0) {
            std::rotate(corners, corners + turn, corners + 3);
        }
        uint32_t& last = corners[2];
        if (turn < 0) {
            // The copy names the mesh corner it came from, since position and texture coordinate
            // are read through source later. In a mesh of 8 positions, the first copy, of corner
            // 4, becomes vertex 8 with source 4. Only this triangle's index is redirected; the
            // three vectors must grow together.
            source.push_back(source[last]);
            normals.push_back(normal);
            claimed.push_back(true);
            last = static_cast<uint32_t>(source.size() - 1);
        } else if (!claimed[last]) {
            claimed[last] = true;
            normals[last] = normal;
        }
    }
    flat.vertices.reserve(source.size() * FLOATS_PER_VERTEX);
    for (size_t v = 0; v < source.size(); ++v) {
        const Vector3 p = positions[source[v]];
        // A mesh may have fewer texture coordinates than positions; the rest get zero.
        const Vector2 uv = source[v] < uvs.size() ? uvs[source[v]] : Vector2::zero;
        const Vector3 n = normals[v];
        // This order must match the attribute offsets set in Get: 0, 3 and 5 floats.
        flat.vertices.insert(flat.vertices.end(), {p.x, p.y, p.z, uv.x, uv.y, n.x, n.y, n.z});
    }
    return flat;
}

GlMeshCache::~GlMeshCache() {
    for (auto& [key, held] : entries_) {
        glDeleteVertexArrays(1, &held.entry.vertexArray);
        glDeleteBuffers(1, &held.entry.vertexBuffer);
        glDeleteBuffers(1, &held.entry.indexBuffer);
    }
}

// The returned reference stays valid while the cache lives, because growing an unordered_map does
// not move its elements.
const GlMeshCache::Entry& GlMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = entries_.find(mesh.get()); it != entries_.end()) {
        return it->second.entry;
    }
    const FlatMesh flat = Flatten(*mesh);
    const std::vector<float>& vertices = flat.vertices;
    Entry entry;
    glGenVertexArrays(1, &entry.vertexArray);
    glGenBuffers(1, &entry.vertexBuffer);
    glGenBuffers(1, &entry.indexBuffer);
    glBindVertexArray(entry.vertexArray);
    // glVertexAttribPointer records the buffer bound here, so this binding has to come before the
    // attribute calls.
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    auto at = [](size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(NORMAL_SLOT);
    glVertexAttribPointer(NORMAL_SLOT, 3, GL_FLOAT, GL_FALSE, stride, at(5));
    // The index buffer binding is stored in the vertex array, so it is made while that array is
    // still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.indices.size() * sizeof(uint32_t)),
                 flat.indices.data(), GL_STATIC_DRAW);
    // These slots advance once per instance rather than per vertex; their pointers are left for
    // Bind to set.
    for (GLuint slot = 2; slot <= 8; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);
    entry.indexCount = static_cast<GLsizei>(flat.indices.size());
    // Holding the shared pointer keeps the mesh alive, so its address, the key, cannot be reused
    // by another mesh.
    return entries_.emplace(mesh.get(), Held{mesh, entry}).first->second.entry;
}

void GlMeshCache::Bind(const Entry& entry, GLuint instanceBuffer, size_t firstInstance) const {
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(MeshInstanceData);
    // An instance is 28 floats, 112 bytes: with firstInstance 3 the base is 336, and model column
    // 1 starts at 352.
    const size_t base = firstInstance * sizeof(MeshInstanceData);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstanceData, model) + column * 4 * sizeof(float)));
    }
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstanceData, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstanceData, emission)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstanceData, uvTransform)));
}
