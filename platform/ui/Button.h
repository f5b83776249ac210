#pragma once
// A clickable UI element: a click (a release over the element the press landed on) raises
// `onClick` while the button and every canvas group above it are interactable. The button
// needs a raycast target on its entity or below it (its image, or a label inside it).
//
// Scene data binds public parameterless methods registered with MethodRegistry:
//   { "type": "Button", "onClick": [{ "target": "@Canvas/MainPanel:MainPanel", "method": "OnPressStart" }] }
// These listeners are bound when the button is created and run before the ones code adds to
// `onClick`, in the order listed.

#include "core/Action.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/IPointerClickHandler.h"

#include <string>
#include <vector>

struct ButtonListener {
    Ref<Component> target;
    std::string method;
    // The method bound to its target once the button is created (empty until then, or when it
    // cannot be bound); not scene data. Kept here, so creating the button allocates nothing.
    Callback bound;

    static void Describe(TypeBuilder<ButtonListener>& t);
};

class Button : public Component, public IPointerClickHandler {
public:
    static void Describe(TypeBuilder<Button>& t);
    // Checks that every listed method exists (and fits its target when the target is known).
    bool ValidateData(std::string& error) const;

    void OnCreate() override;
    void OnPointerClick(PointerEventData& eventData) override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Interactable itself and under no group that forbids interaction.
    bool IsInteractable() const;

    // Adds a listener as scene data would. False (with the reason on the log) when the method
    // cannot be bound on the target.
    bool AddPersistentListener(Component& target, std::string method);
    int persistentListenerCount() const { return static_cast<int>(listeners_.size()); }

    Event<> onClick;

private:
    bool BindListener(const ButtonListener& listener, size_t index, Callback& out) const;

    bool interactable_ = true;
    bool created_ = false;
    std::vector<ButtonListener> listeners_;
};
