#pragma once
// The drone stack: one object per drone level under the runner's drone parent. Besides the
// stack behaviour (BaseStack) it holds the drone's battery, which runs down in frame time only
// while the runner drains it during the attack run, and it can pop: its propellers come loose
// and fly off under the physics.
//
// The battery is full at the data asset's capacity from the stack's first active frame, and is
// never refilled within a scene; hiding and showing the stack keeps what is left. Pop may be
// called more than once (a failure pops, then the fail listener pops again): every call repeats
// its steps, adding another push with a fresh random factor.

#include "core/Ref.h"
#include "game/BaseStack.h"
#include "game/DronePropertiesScriptable.h"

#include <memory>
#include <string>
#include <vector>

class Entity;

class Vehicle : public BaseStack {
public:
    // The push that sends a loose propeller off: up along its own up at this speed, plus its
    // offset from the drone's origin times a factor drawn from the range.
    static constexpr float POP_LIFT = 3.0f;
    static constexpr float POP_MIN_SPREAD = 3.0f;
    static constexpr float POP_MAX_SPREAD = 6.0f;

    std::vector<Ref<Entity>> propellers;
    std::shared_ptr<const DronePropertiesScriptable> properties;

    // Runs the battery down by one frame and reports it to the battery bar; true once empty.
    bool Decharge();
    void Pop();
    void ActivateStack() override;
    void DestroyStack() override;

    // Remaining battery as a fraction of the full charge (below 0 once run past empty).
    float BatteryFraction() const;

    void OnStart() override;

    static void Describe(TypeBuilder<Vehicle>& t);
    bool ValidateData(std::string& error) const;

private:
    float chargeCapacity = 2.0f;
};
