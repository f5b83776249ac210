/*
 * Turns target and method pairs from scene data into callbacks and runs them on a click.
 * ValidateData vets the pairs without keeping a binding, OnCreate binds them, and OnPointerClick
 * invokes what was bound, then the code-side onClick event. MethodRegistry resolves the method
 * names throughout, and BindListener is the path shared by OnCreate and AddPersistentListener.
 */
#include "platform/ui/Button.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/MethodRegistry.h"

void ButtonListener::Describe(TypeBuilder<ButtonListener>& t) {
    t.Field("target", &ButtonListener::target).Field("method", &ButtonListener::method);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable_).Field("onClick", &Button::listeners_);
}

static ComponentRegistration<Button> registration("Button");

// Stops at the first fault and prefixes it with the entry's zero-based place, so the third
// listener reports as "onClick/2: ".
bool Button::ValidateData(std::string& error) const {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        const ButtonListener& l = listeners_[i];
        const std::string where = "onClick/" + std::to_string(i) + ": ";
        if (!MethodRegistry::HasMethod(l.method)) {
            error = where + "no bindable method is named \"" + l.method + "\"";
            return false;
        }
        // A target that does not resolve yet passes here with only its method name checked;
        // OnCreate reports it if it is still missing. The probe exists only to try the binding and
        // is dropped.
        if (Component* target = l.target.Get()) {
            Callback probe;
            std::string reason;
            if (!MethodRegistry::Bind(*target, l.method, probe, reason)) {
                error = where + reason;
                return false;
            }
        }
    }
    return true;
}

bool Button::BindListener(const ButtonListener& listener, size_t index, Callback& out) const {
    Component* target = listener.target.Get();
    // Spelled out only for a fault, so binding allocates nothing.
    const auto where = [&] { return "button \"" + name() + "\", onClick/" + std::to_string(index) + ": "; };
    if (target == nullptr) {
        Log::Error(where() + "the target of \"" + listener.method + "\" is missing");
        return false;
    }
    std::string reason;
    if (!MethodRegistry::Bind(*target, listener.method, out, reason)) {
        Log::Error(where() + reason);
        return false;
    }
    return true;
}

// An entry that fails to bind keeps an empty callback, which a click skips, so one bad entry does
// not stop the others.
void Button::OnCreate() {
    created_ = true;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Callback call;
        listeners_[i].bound = BindListener(listeners_[i], i, call) ? std::move(call) : Callback();
    }
}

// Binds first, so a listener that fails is never stored. Before OnCreate the binding serves only
// as a check, as OnCreate binds the whole list; afterwards it must be kept here, or the new entry
// would stay empty.
bool Button::AddPersistentListener(Component& target, std::string method) {
    ButtonListener listener{Ref<Component>(&target), std::move(method), Callback()};
    Callback call;
    if (!BindListener(listener, listeners_.size(), call)) {
        return false;
    }
    if (created_) {
        listener.bound = std::move(call);
    }
    listeners_.push_back(std::move(listener));
    return true;
}

bool Button::IsInteractable() const {
    return interactable_ && CanvasGroup::InteractionAllowed(entity());
}

// Interactability is tested once, before the first call, so a listener that disables the button
// does not hold back the rest of this click.
void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    // Copied first: a listener may add listeners or destroy the button.
    std::vector<Callback> calls;
    calls.reserve(listeners_.size());
    for (const ButtonListener& listener : listeners_) {
        if (listener.bound) {
            calls.push_back(listener.bound);
        }
    }
    for (const Callback& c : calls) {
        c.Invoke();
    }
    onClick.Invoke();
}
