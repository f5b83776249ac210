/*
 * Drives coroutines from slots that own their frames. Start and Resume both go through Advance,
 * which runs a routine to its next wait and copies that wait from the promise into the slot.
 * Stopping marks slots dead, and Resume later removes them. While Resume walks its list, resuming_
 * sends newly started routines to a second list, and running_ tells Kill which frame is executing.
 */
#include "platform/RoutineScheduler.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/RoutineFrames.h"

namespace {

constexpr size_t ROUTINE_ROOM = 16;
constexpr int FRAMES_STOCKED = 2;

} // namespace

RoutineScheduler::RoutineScheduler() {
    routines_.reserve(ROUTINE_ROOM);
    newRoutines_.reserve(ROUTINE_ROOM);
    // Stocks only the constructing thread, as the free lists are per thread.
    RoutineFrames::Stock(FRAMES_STOCKED);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, const TimeState& time) {
    // On refusal the routine was never released, so its own destructor frees the frame and the
    // body never runs.
    if (!owner.isActiveAndEnabled()) {
        Log::Warning("routine not started: \"" + owner.name() + "\" is inactive");
        return {};
    }
    // Release hands the frame to the slot, which has no destructor, so from here each path must
    // destroy it explicitly. Ids start at 1, leaving 0 for the empty handle.
    Slot slot{nextId_++, owner.id(), &owner, routine.Release(), 0, 0.0f, RoutineWait::None, false};
    if (!slot.handle) {
        return {};
    }
    uint64_t id = slot.id;
    Advance(slot, time);
    if (slot.dead) {
        return {};
    }
    // The first step may have switched its own owner off.
    if (!owner.isActiveAndEnabled()) {
        // The slot is in neither list yet, so StopAll could not reach it during the first step.
        slot.handle.destroy();
        return {};
    }
    (resuming_ ? newRoutines_ : routines_).push_back(slot);
    return {id};
}

void RoutineScheduler::Advance(Slot& slot, const TimeState& time) {
    // A routine may start another, which nests this call, so the outer id is put back after the
    // resume.
    uint64_t outer = running_;
    running_ = slot.id;
    slot.handle.resume();
    running_ = outer;
    // A finished routine stays suspended at its end, so its frame still exists here and has to be
    // destroyed.
    if (slot.dead || slot.handle.done()) {
        slot.handle.destroy();
        slot.handle = {};
        slot.dead = true;
        return;
    }
    const auto& promise = slot.handle.promise();
    slot.wait = promise.wait;
    slot.remaining = promise.seconds;
    // Resume needs a count strictly above this stamp: a NextFrame wait made in frame 10 is not due
    // again in frame 10, only from 11.
    slot.stamp = slot.wait == RoutineWait::EndOfPhysicsStep ? time.physicsStepCount
                                                            : static_cast<uint64_t>(time.frameCount);
}

// The slot stays in its list because a stop may come from inside Resume's walk, where erasing
// would shift the indexes.
void RoutineScheduler::Kill(Slot& slot, uint64_t running) {
    slot.dead = true;
    // A routine stopping itself is destroyed by Advance once it has suspended.
    if (slot.id != running && slot.handle) {
        slot.handle.destroy();
        slot.handle = {};
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto* list : {&routines_, &newRoutines_}) {
        for (Slot& slot : *list) {
            if (slot.id == handle.id && !slot.dead) {
                Kill(slot, running_);
            }
        }
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto* list : {&routines_, &newRoutines_}) {
        for (Slot& slot : *list) {
            if (slot.ownerPtr == &owner && !slot.dead) {
                Kill(slot, running_);
            }
        }
    }
}

// Call it once per frame for the frame waits: each call subtracts the frame time again from timed
// waits.
void RoutineScheduler::Resume(RoutineWait kind, const TimeState& time) {
    if (routines_.empty()) {
        return;
    }
    resuming_ = true;
    // Index walk: new routines go to newRoutines_, so routines_ never grows during the walk.
    for (size_t i = 0; i < routines_.size(); ++i) {
        Slot& slot = routines_[i];
        if (slot.dead) {
            continue;
        }
        bool due = false;
        if (kind == RoutineWait::EndOfPhysicsStep) {
            due = slot.wait == RoutineWait::EndOfPhysicsStep && slot.stamp < time.physicsStepCount;
        } else if (slot.stamp < static_cast<uint64_t>(time.frameCount)) {
            if (slot.wait == RoutineWait::NextFrame || slot.wait == RoutineWait::None) {
                due = true;
            } else if (slot.wait == RoutineWait::Seconds) {
                // Counting starts the frame after the wait began: 0.5 s at 0.2 s per frame leaves
                // 0.3, 0.1, then -0.1, so it resumes on the third frame. A zero wait resumes on
                // the first.
                slot.remaining -= time.deltaTime;
                due = slot.remaining <= 0.0f;
            } else if (slot.wait == RoutineWait::SecondsUnscaled) {
                slot.remaining -= time.unscaledDeltaTime;
                due = slot.remaining <= 0.0f;
            }
        }
        if (due) {
            Advance(routines_[i], time);
        }
    }
    resuming_ = false;
    std::erase_if(routines_, [](const Slot& s) { return s.dead; });
    // Routines started during the walk join only now, so their first chance to resume is the next
    // call.
    for (Slot& s : newRoutines_) {
        if (!s.dead) {
            routines_.push_back(s);
        }
    }
    newRoutines_.clear();
}

void RoutineScheduler::Clear() {
    for (auto* list : {&routines_, &newRoutines_}) {
        for (Slot& slot : *list) {
            // Slots whose frame was already destroyed hold an empty handle and are skipped.
            if (slot.handle) {
                slot.handle.destroy();
            }
        }
        list->clear();
    }
}
