/*
 * Collects the relative paths of the regular files under a root, sorts them, then runs each name
 * and its bytes through one running hash, whose final state becomes the text.
 */
#include "app/headless/ContentHash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

class Fnv {
public:
    void Add(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

} // namespace

std::string ContentHash::Of(const std::filesystem::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            files.push_back(it->path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration has no fixed order and the hash depends on order, so the sort makes the
    // result repeatable.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : files) {
        // The name with its terminator, so "ab" + "c" never hashes as "a" + "bc".
        fnv.Add(name.c_str(), name.size() + 1);
        std::ifstream in(root / name, std::ios::binary);
        // Only the bytes actually read are added: 70000 bytes come as 65536 and then 4464, and
        // that short read ends the loop. A stream that failed to open skips it.
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            fnv.Add(buffer.data(), static_cast<size_t>(in.gcount()));
        }
        const char end = '\0';
        fnv.Add(&end, 1);
    }
    // Leading zeros are kept, so the text has 16 digits whatever the value, plus the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv.value()));
    return text;
}
