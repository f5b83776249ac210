/*
 * Walks a path such as "Frame/Left" down from a node, one name per step, without going back to try
 * a later child of the same name. An empty path gives the start node itself.
 */
#include "platform/content/Template.h"

int Template::FindNode(int from, std::string_view path) const {
    int current = from;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        int next = -1;
        for (int child : node(current).children) {
            if (node(child).name == part) {
                next = child;
                break;
            }
        }
        if (next < 0) {
            return -1;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}
