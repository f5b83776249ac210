/*
 * Passes each contact to the BaseStack on the touching object; an object without one is ignored.
 */
#include "game/Obstacle.h"

#include "game/BaseStack.h"
#include "platform/Entity.h"
#include "platform/physics/Collider.h"

void Obstacle::OnTriggerContact(Collider& other) {
    if (BaseStack* stack = other.entity().GetComponent<BaseStack>()) {
        stack->DestroyStack();
    }
}

static ComponentRegistration<Obstacle> registration("Obstacle");
