/*
 * Settles which mesh is drawn from a kind and an optional file mesh. Setting a primitive kind
 * drops the file mesh and setting a file mesh switches the kind to File, while ValidateData tests
 * the pair for contradictions.
 */
#include "platform/render/MeshRenderer.h"

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    DescribeBase(t);
    t.Field("mesh", &MeshRenderer::meshKind_).Field("meshFile", &MeshRenderer::meshFile_);
}

static ComponentRegistration<MeshRenderer> registration("MeshRenderer");

bool MeshRenderer::ValidateData(std::string& error) const {
    if (meshKind_ == MeshKind::File && !meshFile_) {
        error = "mesh is File but no meshFile is given";
        return false;
    }
    if (meshKind_ != MeshKind::File && meshFile_) {
        // The kind's number indexes the name list, so the names must stay in enum order: Sphere is
        // 1 and reads "Sphere".
        error = "meshFile is given but mesh is " +
                std::string(EnumNames<MeshKind>::names[static_cast<size_t>(meshKind_)]) +
                "; set mesh to File";
        return false;
    }
    return true;
}

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
    return meshKind_ == MeshKind::File ? meshFile_ : Mesh::Primitive(meshKind_);
}

void MeshRenderer::SetMesh(MeshKind kind) {
    meshKind_ = kind;
    // Asking for File keeps the current file mesh, which may be null.
    if (kind != MeshKind::File) {
        meshFile_.reset();
    }
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> fileMesh) {
    meshKind_ = MeshKind::File;
    meshFile_ = std::move(fileMesh);
}
