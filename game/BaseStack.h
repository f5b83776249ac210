#pragma once
// Base of the craft's two kinds of model stack, the drone (Vehicle) and the weapon (Weapon): one
// stack object per level under the runner's drone and weapon parents. A stack is shown with a
// 0.5 s immunity window (ended through the timer service, cancelled by method identity) and
// hidden again; an obstacle destroying it costs a level of its kind (the subclasses add that).
//
// The immunity timer is scheduled and stopped with a Callback of BaseStack::DisableImmune, and
// the timer service matches stops by method alone: disabling a stack while it is immune stops
// the earliest pending end of immunity of any stack, which may be the other kind's. The game
// keeps that on purpose (a drone stack shown just before a weapon change stays immune until it
// is shown again), so both kinds must keep scheduling through this one method.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class BaseStack : public Component {
public:
    enum class StackType : int32_t { Drone = 0, Weapon = 1 };

    static constexpr float IMMUNITY = 0.5f;

    // Show the stack and start its immunity window.
    virtual void ActivateStack();
    // Hide the stack; while immune, first stop the pending end of immunity.
    virtual void DisableStack();
    // The stack hit an obstacle.
    virtual void DestroyStack();

    bool isImmune() const { return immune; }

    void OnCreate() override;

protected:
    BaseStack() = default;
    virtual void DisableImmune();

    bool immune = false;
};

template <> struct EnumNames<BaseStack::StackType> {
    static inline const std::vector<std::string_view> names{"Drone", "Weapon"};
};
