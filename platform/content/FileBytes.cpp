#include "platform/content/FileBytes.h"

#include <fstream>

namespace {

template <class Buffer> bool ReadInto(const std::filesystem::path& file, Buffer& bytes) {
    bytes.clear();
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes) {
    return ReadInto(file, bytes);
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
    return ReadInto(file, bytes);
}
