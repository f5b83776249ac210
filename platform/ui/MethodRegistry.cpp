/*
 * Keeps one process-wide list of bindable methods, filled by registrations, and searches it
 * linearly by name. Bind tries each candidate's binder on the target and takes the first callback
 * that isn't empty.
 */
#include "platform/ui/MethodRegistry.h"

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

// A function-local static is built on first use, so registrations running during static
// initialisation in other source files find it ready.
std::vector<MethodRegistry::Entry>& MethodRegistry::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

void MethodRegistry::Add(std::string typeName, std::string methodName, Binder bind) {
    Entries().push_back({std::move(typeName), std::move(methodName), bind});
}

bool MethodRegistry::HasMethod(std::string_view method) {
    for (const Entry& e : Entries()) {
        if (e.methodName == method) {
            return true;
        }
    }
    return false;
}

bool MethodRegistry::Bind(Component& target, std::string_view method, Callback& out, std::string& error) {
    const TypeInfo* type = target.typeInfo();
    const std::string typeName = type != nullptr ? type->name : std::string("an unregistered component");
    if (type != nullptr) {
        for (const Entry& e : Entries()) {
            if (e.typeName == type->name && e.methodName == method) {
                out = e.bind(target);
                if (out) {
                    return true;
                }
            }
        }
    }
    // The own type name gave nothing, so inherited methods are tried in registration order; the
    // binder's dynamic_cast rejects unrelated classes. A rejected candidate still leaves `out`
    // empty.
    for (const Entry& e : Entries()) {
        if (e.methodName == method) {
            out = e.bind(target);
            if (out) {
                return true;
            }
        }
    }
    std::string known;
    for (const Entry& e : Entries()) {
        if (e.bind(target)) {
            known += (known.empty() ? "" : ", ") + e.methodName;
        }
    }
    error = "no method \"" + std::string(method) + "\" can be bound on " + typeName +
            (known.empty() ? " (it has no bindable methods)" : " (bindable: " + known + ")");
    return false;
}
