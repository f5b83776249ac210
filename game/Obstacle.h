#pragma once
// A course obstacle: whichever of the craft's stacks (drone or weapon) flies into it is
// destroyed, which costs one level of that kind. The obstacle itself is unaffected and keeps
// reacting; the stack's short immunity after each level change keeps one obstacle from taking
// several levels at once. Its object carries a rigid body and a trigger collider.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Obstacle : public Component {
public:
    void OnTriggerContact(Collider& other) override;
};
