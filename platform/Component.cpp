/*
 * Handles a component's enabled state and hands its routine calls to the world, with itself as
 * their owner.
 */
#include "platform/Component.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    // Setting the same value again does nothing, so OnEnabledChanged runs only on a real change.
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (enabled) {
        entity_->world().NoteActivation();
    } else {
        // Routines stop before the hook below runs.
        StopAllRoutines();
    }
    OnEnabledChanged();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && entity_->activeInHierarchy() && !entity_->destroyed();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return entity_->world().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    entity_->world().StopRoutine(handle);
}
void Component::StopAllRoutines() {
    entity_->world().StopRoutines(*this);
}
