#pragma once
// A dynamic_cast from Component to a component class or interface, answered once per dynamic
// type: looking components up by type (GetComponent, the UI's handler search) asks the same
// question of the same few classes every frame, and a failed dynamic_cast walks the whole class
// tree comparing type names. The answer is the offset from the Component to the T inside it,
// which is the same for every object of one most-derived class, or none. Each thread keeps its
// own answers in a fixed table, so a look-up never allocates.

#include "platform/Component.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace detail {

struct CastAnswer {
    const std::type_info* type;
    std::ptrdiff_t offset;
};
constexpr std::ptrdiff_t NO_CAST = PTRDIFF_MIN;
// Answers kept per wanted type and thread; past this many classes the rest go to dynamic_cast.
constexpr size_t CAST_ANSWERS = 64;

} // namespace detail

template <class T> T* ComponentCast(Component* c) {
    using Target = std::remove_const_t<T>;
    if constexpr (std::is_base_of_v<Target, Component>) {
        return c;
    } else {
        if (c == nullptr) {
            return nullptr;
        }
        // Open addressing by the class's type_info address; a fixed table, so nothing is ever
        // allocated.
        thread_local std::array<detail::CastAnswer, detail::CAST_ANSWERS> answers{};
        const std::type_info* type = &typeid(*c);
        const size_t start = static_cast<size_t>(reinterpret_cast<std::uintptr_t>(type) >> 4);
        for (size_t probe = 0; probe < detail::CAST_ANSWERS; ++probe) {
            detail::CastAnswer& answer = answers[(start + probe) % detail::CAST_ANSWERS];
            if (answer.type == nullptr) {
                Target* cast = dynamic_cast<Target*>(c);
                answer = {type, cast == nullptr ? detail::NO_CAST
                                                : reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c)};
                return cast;
            }
            if (answer.type == type) {
                return answer.offset == detail::NO_CAST
                           ? nullptr
                           : reinterpret_cast<Target*>(reinterpret_cast<char*>(c) + answer.offset);
            }
        }
        return dynamic_cast<Target*>(c);
    }
}

template <class T> const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}
