#include "app/render/GlMeshCache.h"

#include "platform/render/Mesh.h"

#include <cstddef>
#include <vector>

GlMeshCache::~GlMeshCache() {
    for (auto& [key, held] : entries_) {
        glDeleteVertexArrays(1, &held.entry.vertexArray);
        glDeleteBuffers(1, &held.entry.vertexBuffer);
        glDeleteBuffers(1, &held.entry.indexBuffer);
    }
}

const GlMeshCache::Entry& GlMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = entries_.find(mesh.get()); it != entries_.end()) {
        return it->second.entry;
    }
    const auto& positions = mesh->positions();
    const auto& uvs = mesh->uvs();
    std::vector<float> vertices;
    vertices.reserve(positions.size() * 5);
    for (size_t i = 0; i < positions.size(); ++i) {
        Vector2 uv = i < uvs.size() ? uvs[i] : Vector2::zero;
        vertices.insert(vertices.end(), {positions[i].x, positions[i].y, positions[i].z, uv.x, uv.y});
    }
    Entry entry;
    glGenVertexArrays(1, &entry.vertexArray);
    glGenBuffers(1, &entry.vertexBuffer);
    glGenBuffers(1, &entry.indexBuffer);
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    for (GLuint slot = 2; slot <= 8; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);
    entry.indexCount = static_cast<GLsizei>(mesh->indices().size());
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
