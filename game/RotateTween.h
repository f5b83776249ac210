#pragma once
// Turns its object endlessly (propellers, spinning obstacles); destroying the component kills
// the spin where it stands.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class RotateTween : public Component {
public:
};
