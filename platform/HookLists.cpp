#include "platform/HookLists.h"

#include "platform/Component.h"
#include "platform/Entity.h"
#include "platform/Transform.h"

#include <algorithm>

void HookLists::CountHooked(Transform* from, int64_t delta) {
    if (delta == 0) {
        return;
    }
    for (Transform* t = from; t != nullptr; t = t->parent_) {
        t->entity_->hookedInSubtree_ = static_cast<uint32_t>(t->entity_->hookedInSubtree_ + delta);
    }
}

void HookLists::CountPresent(uint8_t mask, int delta) {
    present_[3] = static_cast<size_t>(static_cast<int64_t>(present_[3]) + delta);
    const uint8_t hooks[3] = {HOOK_FRAME, HOOK_AFTER_FRAME, HOOK_PHYSICS_STEP};
    for (int i = 0; i < 3; ++i) {
        if (mask & hooks[i]) {
            present_[i] = static_cast<size_t>(static_cast<int64_t>(present_[i]) + delta);
        }
    }
}

void HookLists::SetDrawn(bool drawn) {
    if (drawn != drawn_) {
        drawn_ = drawn;
        MarkChanged();
    }
}

void HookLists::MarkCreated(Component& c) {
    c.created_ = true;
    if (c.hookMask_ & ANY_HOOK) {
        CountHooked(&c.entity_->transform_, 1);
        MarkChanged();
    }
}

void HookLists::QueueStart(Component& c) {
    if (!c.startQueued_) {
        c.startQueued_ = true;
        pendingStarts_.emplace_back(&c);
    }
}

void HookLists::RunPendingStarts() {
    if (!mayStart_ && pendingStarts_.size() == startsChecked_) {
        return;
    }
    bool progress = true;
    while (progress && !pendingStarts_.empty()) {
        progress = false;
        startScratch_.clear();
        startScratch_.swap(pendingStarts_);
        for (size_t i = 0; i < startScratch_.size(); ++i) {
            Component* c = startScratch_[i].Get();
            if (c == nullptr || c->started_) {
                continue;
            }
            if (c->isActiveAndEnabled()) {
                c->started_ = true;
                c->OnStart();
                progress = true;
            } else {
                pendingStarts_.push_back(startScratch_[i]);
            }
        }
    }
    // Nothing is left, or the last pass started nothing (so switched nothing on): every
    // component left waits.
    mayStart_ = false;
    startsChecked_ = pendingStarts_.size();
}

void HookLists::Rebuild(const std::vector<Transform*>& roots) {
    frameList_.clear();
    afterFrameList_.clear();
    physicsList_.clear();
    frameList_.reserve(present_[0]);
    afterFrameList_.reserve(present_[1]);
    physicsList_.reserve(present_[2]);
    // Any component may wait for its start.
    pendingStarts_.reserve(present_[3]);
    startScratch_.reserve(present_[3]);
    // Hooks kept only for a picture are left out where nothing draws.
    const uint8_t resting = drawn_ ? 0 : ANY_HOOK;
    // Inactive subtrees too: switching something on must not need a rebuild.
    for (Transform* root : roots) {
        if (Walks(*root->entity_)) {
            Collect(*root->entity_, resting);
        }
    }
    changed_ = false;
    movedAtRest_ = false;
}

bool HookLists::Walks(const Entity& e) {
    return e.hookedInSubtree_ != 0 && !e.destroyed_;
}

void HookLists::Collect(const Entity& e, uint8_t resting) {
    for (const auto& c : e.components_) {
        // Most components (colliders, bodies, meshes) have no hook at all: that is read first.
        const uint8_t hooks = c->hookMask_ & ~(c->picturedHooks_ & resting);
        if (hooks == 0 || c->destroyed_ || !c->created_) {
            continue;
        }
        if (hooks & HOOK_FRAME) {
            frameList_.push_back(c.get());
        }
        if (hooks & HOOK_AFTER_FRAME) {
            afterFrameList_.push_back(c.get());
        }
        if (hooks & HOOK_PHYSICS_STEP) {
            physicsList_.push_back(c.get());
        }
    }
    // A child is looked at only when something below it is hooked: most of a level's objects
    // (and most of each pooled bullet) hold no hook.
    for (const Transform* child : e.transform_.children_) {
        if (Walks(*child->entity_)) {
            Collect(*child->entity_, resting);
        }
    }
}

template <uint8_t HOOK> void HookLists::RunList(const std::vector<Component*>& list) {
    // Hooks may activate, create or destroy components while the phase runs: that only marks
    // the lists changed, and nothing is deleted before the end of the frame, so the list and its
    // pointers stand until the phase is over.
    const size_t count = list.size();
    Component* const* items = list.data();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        // Switched off first: most of what a walk passes over is pooled objects at rest.
        if (!c->entity_->activeInHierarchy_ || c->destroyed_ || !c->started_ || !c->enabled_) {
            continue;
        }
        if constexpr (HOOK == HOOK_FRAME) {
            c->OnFrame();
        } else if constexpr (HOOK == HOOK_AFTER_FRAME) {
            c->OnAfterFrame();
        } else {
            c->OnPhysicsStep();
        }
    }
}

void HookLists::Run(uint8_t hook, const std::vector<Transform*>& roots) {
    // A phase run from inside a hook leaves the lists as they are, as the outer phase walks one.
    if (changed_ && !running_) {
        Rebuild(roots);
    }
    struct Running {
        explicit Running(bool& flag) : running(flag), was(flag) { running = true; }
        ~Running() { running = was; }
        bool& running;
        bool was;
    } phase(running_);
    switch (hook) {
    case HOOK_FRAME:
        RunList<HOOK_FRAME>(frameList_);
        break;
    case HOOK_AFTER_FRAME:
        RunList<HOOK_AFTER_FRAME>(afterFrameList_);
        break;
    default:
        RunList<HOOK_PHYSICS_STEP>(physicsList_);
        break;
    }
}
