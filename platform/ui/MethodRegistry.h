#pragma once
// Public parameterless methods that scene data may bind by name (a button's click listeners),
// registered next to the class's own code:
//
//   static MethodRegistration<&MainPanel::OnPressStart> pressStart("MainPanel", "OnPressStart");
//
// A binding names a component and a method; the method is looked up first under the
// component's own registered type name, then among the methods of that name registered for any
// class the component derives from (so a method registered on a base class serves every
// subclass).

#include "core/Action.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Component;

class MethodRegistry {
public:
    // Makes the call on `target`, or an empty callback when the target is not of the class.
    using Binder = Callback (*)(Component& target);

    template <auto Method> static void Register(std::string typeName, std::string methodName) {
        using C = typename detail::MethodClass<decltype(Method)>::type;
        static_assert(std::is_same_v<decltype(Method), void (C::*)()>,
                      "only public methods without parameters or result can be bound by name");
        Add(std::move(typeName), std::move(methodName), [](Component& target) -> Callback {
            if (auto* t = dynamic_cast<C*>(&target)) {
                return Callback::Of<Method>(t);
            }
            return Callback();
        });
    }

    // The method `method` of `target` as a callback; false (and `error` says why) when no
    // such method is registered for the target's class.
    static bool Bind(Component& target, std::string_view method, Callback& out, std::string& error);
    // Whether any class has a method of that name registered.
    static bool HasMethod(std::string_view method);

private:
    struct Entry {
        std::string typeName;
        std::string methodName;
        Binder bind;
    };
    static std::vector<Entry>& Entries();
    static void Add(std::string typeName, std::string methodName, Binder bind);
};

template <auto Method> struct MethodRegistration {
    MethodRegistration(const char* typeName, const char* methodName) {
        MethodRegistry::Register<Method>(typeName, methodName);
    }
};
