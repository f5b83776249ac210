#pragma once
// Weak handle to an Object (or to an interface implemented by one). It reads as empty once
// its object is destroyed. Store Refs; use raw pointers only for the length of a call.

#include "core/Object.h"

#include <cassert>
#include <cstddef>
#include <type_traits>

template <class T> const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<const Object*>(p);
    } else {
        return dynamic_cast<const Object*>(p);
    }
}

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p != nullptr) {
            const Object* o = AsObject(p);
            id_ = o != nullptr && o->IsAlive() ? o->id() : ObjectId{};
            if (!id_) {
                ptr_ = nullptr;
            }
        }
    }
    Ref(T& r) : Ref(&r) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : id_(other.id()), ptr_(other.Get()) {}

    // The object, or null once it has been destroyed.
    T* Get() const { return Object::IsLive(id_) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p != nullptr && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }
    ObjectId id() const { return id_; }

    template <class U> bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    ObjectId id_;
    T* ptr_ = nullptr;
};
