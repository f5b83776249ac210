#include "app/render/GlMeshCache.h"

#include "platform/render/Mesh.h"

#include <cstddef>
#include <vector>

namespace {

// Position, texture coordinate, face normal.
constexpr size_t FLOATS_PER_VERTEX = 8;
constexpr GLuint NORMAL_SLOT = 9;

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, held] : entries_) {
        glDeleteVertexArrays(1, &held.entry.vertexArray);
        glDeleteBuffers(1, &held.entry.vertexBuffer);
    }
}

const GlMeshCache::Entry& GlMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = entries_.find(mesh.get()); it != entries_.end()) {
        return it->second.entry;
    }
    const auto& positions = mesh->positions();
    const auto& uvs = mesh->uvs();
    const auto& indices = mesh->indices();
    // Each triangle gets corners of its own carrying the face's normal, so the vertex shader can
    // light a whole flat face at once.
    std::vector<float> vertices;
    vertices.reserve(indices.size() * FLOATS_PER_VERTEX);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector3 a = positions[indices[t]];
        Vector3 normal = Vector3::Cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a);
        normal = normal.sqrMagnitude() > 0.0f ? normal.normalized() : Vector3::up;
        for (size_t corner = t; corner < t + 3; ++corner) {
            const uint32_t i = indices[corner];
            const Vector3 p = positions[i];
            const Vector2 uv = i < uvs.size() ? uvs[i] : Vector2::zero;
            vertices.insert(vertices.end(), {p.x, p.y, p.z, uv.x, uv.y, normal.x, normal.y, normal.z});
        }
    }
    Entry entry;
    glGenVertexArrays(1, &entry.vertexArray);
    glGenBuffers(1, &entry.vertexBuffer);
    glBindVertexArray(entry.vertexArray);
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
    for (GLuint slot = 2; slot <= 8; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);
    entry.vertexCount = static_cast<GLsizei>(vertices.size() / FLOATS_PER_VERTEX);
    return entries_.emplace(mesh.get(), Held{mesh, entry}).first->second.entry;
}

void GlMeshCache::Bind(const Entry& entry, GLuint instanceBuffer, size_t firstInstance) const {
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(MeshInstanceData);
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
