/*
 * Walks a parsed document depth first over its own stack of iterators, stopping at the first array
 * or object past the limit and naming it by the path of the frames still open.
 */
#include "platform/content/JsonDepth.h"

#include "platform/content/ContentReader.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace {

// "/a/0/b" from {"a", "0", "b"}.
std::string Join(const std::vector<std::string>& steps) {
    std::string pointer;
    for (const std::string& step : steps) {
        pointer.append(1, '/').append(step);
    }
    return pointer;
}

} // namespace

bool JsonDepthWithin(const nlohmann::json& document, int maxDepth, std::string& where) {
    using Json = nlohmann::json;
    if (!document.is_structured()) {
        return true;
    }
    if (maxDepth < 1) {
        where.assign(1, '/');
        return false;
    }
    // One frame per open array or object, its iterator on the child being looked at.
    struct Frame {
        Json::const_iterator at;
        Json::const_iterator end;
        bool array;
        size_t index;
    };
    std::vector<Frame> open;
    open.push_back({document.cbegin(), document.cend(), document.is_array(), 0});
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.at == top.end) {
            open.pop_back();
            if (!open.empty()) {
                // The parent stayed on this child while it was open, so that the frames spell the
                // path; only now may it move on.
                ++open.back().at;
                ++open.back().index;
            }
            continue;
        }
        const Json& child = *top.at;
        if (!child.is_structured()) {
            ++top.at;
            ++top.index;
            continue;
        }
        // The child would be level open.size() + 1: with maxDepth 2, [[[]]] is refused at "/0/0".
        if (static_cast<int>(open.size()) >= maxDepth) {
            std::vector<std::string> steps;
            for (const Frame& frame : open) {
                // key() throws on an array's iterator, hence the separate index.
                steps.push_back(frame.array ? std::to_string(frame.index)
                                            : ContentReader::EscapeKey(frame.at.key()));
            }
            where = Join(steps);
            return false;
        }
        // May reallocate `open`, so `top` must not be used after this.
        open.push_back({child.cbegin(), child.cend(), child.is_array(), 0});
    }
    return true;
}
