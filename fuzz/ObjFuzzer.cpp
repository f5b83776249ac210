// OBJ meshes: vertices, normals, texture coordinates and faces.

#include "ContentRoot.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::string error;
    Mesh::ParseObj(std::string(reinterpret_cast<const char*>(data), size), "fuzz", "fuzz.obj", error);
    return 0;
}
