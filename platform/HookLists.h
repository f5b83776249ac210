#pragma once
// The lifecycle hooks a World runs each frame: the lists of created components with a frame,
// after-frame or physics-step hook, in tree order, and the queue of components waiting for
// OnStart. The lists hold inactive components too and skip them when running, so switching
// something on or off never rebuilds them; a change of the tree's shape or order, or a hooked
// component created, does (at the next run). In a world nothing draws, the hooks a component
// keeps only for a picture (Component::RestWhenUndrawn) are left out of the lists.

#include "core/Ref.h"

#include <cstdint>
#include <vector>

class Component;
class Entity;
class Transform;

class HookLists {
public:
    void MarkChanged() { changed_ = true; }
    // A hooked subtree moved while switched off. Its entries keep their old places, which is
    // harmless while nothing of it can run (a pooled object given back moves to the rest list
    // switched off); the lists are rebuilt once anything is switched on.
    void MarkMovedAtRest() { movedAtRest_ = true; }
    // Whether anything draws the World: where nothing does, hooks kept only for a picture rest.
    void SetDrawn(bool drawn);

    // Sets the component created and counts it into the hook lists.
    void MarkCreated(Component& c);
    // Queues OnStart for `c` unless it is queued already.
    void QueueStart(Component& c);
    // Keeps Entity::hookedInSubtree_ right from `from` up to its root.
    static void CountHooked(Transform* from, int64_t delta);
    // Counts the components in the World, created or not, with the hooks of `mask`: the lists
    // keep room for all of them, so creating one later (a pooled object's first switch-on)
    // allocates nothing.
    void CountPresent(uint8_t mask, int delta);

    // OnStart of every queued component that is active, repeated until none is left that can
    // start (a level built inside an OnStart gets its own OnStart calls in the same pass).
    void RunPendingStarts();
    // Something was switched on or enabled: a queued component may be able to start now.
    void NoteActivation() { mayStart_ = true; }
    // Something was switched on in the tree: a subtree moved at rest may run from now on.
    void NoteSwitchedOn() {
        mayStart_ = true;
        changed_ = changed_ || movedAtRest_;
    }
    // One hook (HOOK_FRAME, HOOK_AFTER_FRAME or HOOK_PHYSICS_STEP) of every started, enabled,
    // active component, in tree order.
    void Run(uint8_t hook, const std::vector<Transform*>& roots);

private:
    void Rebuild(const std::vector<Transform*>& roots);
    // Whether the walk goes into `e`: a live entity with a hooked component at or below it.
    static bool Walks(const Entity& e);
    // Appends the hooks of `e` and then of its subtree, in tree order.
    void Collect(const Entity& e, uint8_t resting);
    template <uint8_t HOOK> void RunList(const std::vector<Component*>& list);

    bool changed_ = true;
    bool movedAtRest_ = false;
    bool drawn_ = true;
    // A phase is running: the lists stand until it ends (a change rebuilds them at the next one,
    // not at a phase run from inside a hook).
    bool running_ = false;
    std::vector<Component*> frameList_;
    std::vector<Component*> afterFrameList_;
    std::vector<Component*> physicsList_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> startScratch_;
    // Until NoteActivation, the first startsChecked_ queued components are known to be unable
    // to start (inactive or disabled), so a pass with nothing newly queued has nothing to do.
    bool mayStart_ = true;
    size_t startsChecked_ = 0;
    // Components present per hook (frame, after-frame, physics step), and in all.
    size_t present_[4] = {0, 0, 0, 0};
};
