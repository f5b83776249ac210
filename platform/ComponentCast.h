#pragma once
// A dynamic_cast from Component to a component class or interface, answered once per dynamic
// type: looking components up by type (GetComponent, the UI's handler search) asks the same
// question of the same few classes every frame, and a failed dynamic_cast walks the whole class
// tree comparing type names. The answer is the offset from the Component to the T inside it,
// which is the same for every object of one most-derived class, or none. Each thread keeps its
// own answers; once every class has been seen, a look-up allocates nothing.

#include "platform/Component.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

template <class T> T* ComponentCast(Component* c) {
    using Target = std::remove_const_t<T>;
    if constexpr (std::is_base_of_v<Target, Component>) {
        return c;
    } else {
        if (c == nullptr) {
            return nullptr;
        }
        constexpr std::ptrdiff_t NONE = PTRDIFF_MIN;
        thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
        const std::type_info* type = &typeid(*c);
        auto it = offsets.find(type);
        if (it == offsets.end()) {
            Target* cast = dynamic_cast<Target*>(c);
            std::ptrdiff_t offset =
                cast == nullptr ? NONE : reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c);
            it = offsets.emplace(type, offset).first;
        }
        if (it->second == NONE) {
            return nullptr;
        }
        return reinterpret_cast<Target*>(reinterpret_cast<char*>(c) + it->second);
    }
}

template <class T> const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}
