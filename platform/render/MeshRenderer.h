#pragma once
// Draws a mesh at its entity's placement with one material per slot (see Renderer). The mesh
// is a built-in primitive or, with `mesh` set to File, the mesh file named by `meshFile`.
//
// Scene data: { "type": "MeshRenderer", "mesh": "Cube", "materials": ["materials/road"] } or
// { "type": "MeshRenderer", "mesh": "File", "meshFile": "meshes/arm", "materials": [...] }.

#include "platform/render/Mesh.h"
#include "platform/render/MeshKind.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <string>

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);
    bool ValidateData(std::string& error) const;

    MeshKind meshKind() const { return meshKind_; }
    // The mesh drawn: the primitive of the kind, or the mesh file (null when none is set).
    std::shared_ptr<const Mesh> mesh() const;
    void SetMesh(MeshKind kind);
    void SetMesh(std::shared_ptr<const Mesh> fileMesh);

private:
    MeshKind meshKind_ = MeshKind::Cube;
    std::shared_ptr<const Mesh> meshFile_;
};
