#pragma once
// An action with arguments, bound to an object. Made from a member function, it has a method
// identity (the class and method named, whatever object it is bound to) and a target (the
// bound object): `Callback::Of<&BaseStack::DisableImmune>(this)`. The call goes through the
// virtual slot, and does nothing once the target is destroyed. Made from a plain function or
// lambda, its identity is empty and equals nothing; `Bind(owner, fn)` gives such a lambda a
// target so it dies quietly with its owner.

#include "core/Ref.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace detail {

template <auto Method> struct MethodTag {
    // Not const: identical constants may be folded together by a linker, method tags must not.
    static inline char tag = 0;
};

template <class M> struct MethodClass;
template <class C, class R, class... A> struct MethodClass<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A> struct MethodClass<R (C::*)(A...) const> {
    using type = C;
};

} // namespace detail

template <class... Args> class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}
    template <class F>
        requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Action>)
    Action(F&& fn) : fn_(std::forward<F>(fn)) {}

    template <auto Method, class T> static Action Of(T* target) {
        using C = typename detail::MethodClass<decltype(Method)>::type;
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
        Action a;
        a.method_ = &detail::MethodTag<Method>::tag;
        a.target_ = Ref<const Object>(AsObject(static_cast<C*>(target)));
        a.hasTarget_ = true;
        a.raw_ = static_cast<void*>(static_cast<C*>(target));
        a.thunk_ = [](void* raw, Args... args) {
            (static_cast<C*>(raw)->*Method)(std::forward<Args>(args)...);
        };
        return a;
    }

    // A plain function that does nothing once `owner` is destroyed. Its identity is empty.
    template <class F> static Action Bind(const Object* owner, F&& fn) {
        Action a(std::forward<F>(fn));
        a.target_ = Ref<const Object>(owner);
        a.hasTarget_ = true;
        return a;
    }

    void Invoke(Args... args) const {
        if (hasTarget_ && !target_) {
            return;
        }
        if (thunk_ != nullptr) {
            thunk_(raw_, std::forward<Args>(args)...);
        } else if (fn_) {
            fn_(std::forward<Args>(args)...);
        }
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    // Something to call (the target may still be gone).
    explicit operator bool() const { return thunk_ != nullptr || static_cast<bool>(fn_); }
    bool IsTargetAlive() const { return !hasTarget_ || static_cast<bool>(target_); }

    const void* method() const { return method_; }
    ObjectId target() const { return target_.id(); }

    // Same class and method, whatever the target; an empty identity equals nothing.
    bool SameMethod(const Action& o) const { return method_ != nullptr && method_ == o.method_; }
    // Same method and same target.
    bool operator==(const Action& o) const { return SameMethod(o) && target_.id() == o.target_.id(); }

private:
    using Thunk = void (*)(void*, Args...);

    const void* method_ = nullptr;
    Ref<const Object> target_;
    bool hasTarget_ = false;
    void* raw_ = nullptr;
    Thunk thunk_ = nullptr;
    std::function<void(Args...)> fn_;
};

using Callback = Action<>;
