#include "platform/content/FileBytes.h"

#include <fstream>
#include <system_error>

namespace {

template <class Buffer> bool ReadInto(const std::filesystem::path& file, Buffer& bytes, std::string* why) {
    bytes.clear();
    auto fail = [&](std::string reason) {
        bytes.clear();
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return false;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return fail("is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return fail("cannot be read");
    }
    std::streamoff size = in.tellg();
    if (size < 0) {
        return fail("cannot be read");
    }
    if (static_cast<uintmax_t>(size) > MAX_CONTENT_FILE_BYTES) {
        return fail("is " + std::to_string(size) + " bytes, more than the 64 MB a content file may hold");
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return fail("cannot be read");
    }
    return true;
}

} // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* why) {
    return ReadInto(file, bytes, why);
}

bool ReadFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string* why) {
    return ReadInto(file, bytes, why);
}
