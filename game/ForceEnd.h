#pragma once
// The trigger behind the last bonus wall: the craft reaching it ends the bonus run without
// popping the drone. It fires once (its collider goes off) and only for the craft's collider
// (tag "Player").

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class ForceEnd : public Component {
public:
    void OnTriggerContact(Collider& other) override;
};
