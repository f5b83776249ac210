#pragma once
// Base of every behaviour on an entity. The engine calls the hooks at fixed moments of the
// frame (see World): OnCreate once when the component first becomes active in the hierarchy
// (or at once when added to an active entity), OnStart once before its first active frame, then
// OnFrame / OnAfterFrame / OnPhysicsStep while the entity is active in the hierarchy and the
// component enabled. No hook but OnCreate reaches a component before its OnStart.

#include "core/Object.h"
#include "core/Ref.h"
#include "platform/Routine.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class Collider;
class Entity;
class Transform;
class World;
struct TypeInfo;

// Which hooks a component type overrides, so each phase walks only the components it concerns.
enum HookBits : uint8_t {
    HOOK_FRAME = 1 << 0,
    HOOK_AFTER_FRAME = 1 << 1,
    HOOK_PHYSICS_STEP = 1 << 2,
    ANY_HOOK = HOOK_FRAME | HOOK_AFTER_FRAME | HOOK_PHYSICS_STEP,
};

class Component : public Object {
public:
    ~Component() override;

    Entity& entity() const { return *entity_; }
    // Inline, defined with Entity (platform/Entity.h): called very often.
    inline Transform& transform() const;
    inline World& world() const;
    inline const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Entity active in the hierarchy, component enabled and not destroyed.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    // The registered type of this component, or null for types that never registered.
    const TypeInfo* typeInfo() const { return type_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Starts a routine owned by this component: its first step runs at once. Refused (with a
    // warning, returning an empty handle) while the component's entity is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Hooks. Public so the engine can tell which ones a type overrides; only the engine calls them.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerContact(Collider& /*other*/) {}
    virtual void OnDestroy() {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}

    template <class T> static constexpr uint8_t HookMaskOf() {
        uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) {
            mask |= HOOK_FRAME;
        }
        if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) {
            mask |= HOOK_AFTER_FRAME;
        }
        if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) {
            mask |= HOOK_PHYSICS_STEP;
        }
        return mask;
    }

protected:
    Component() = default;

    // After SetEnabled has flipped the switch, for engine components that keep books on it.
    virtual void OnEnabledChanged() {}
    // Marks `hooks` as work that only a picture ever reads (a ribbon's points, particles in
    // flight): in a World that nothing draws they are not called. Set in the constructor. Where
    // the World is drawn again later they pick up from the state they rested in.
    void RestWhenUndrawn(uint8_t hooks) { picturedHooks_ = hooks; }

private:
    friend class Entity;
    friend class HookLists;
    friend class SceneTree;
    friend class World;

    Entity* entity_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint8_t hookMask_ = ANY_HOOK;
    uint8_t picturedHooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
};
