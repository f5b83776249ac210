#include "platform/SceneTree.h"

#include "platform/Component.h"
#include "platform/Entity.h"
#include "platform/HookLists.h"
#include "platform/RoutineScheduler.h"
#include "platform/Transform.h"

#include <algorithm>

SceneTree::SceneTree(HookLists& hooks, RoutineScheduler& routines) : hooks_(hooks), routines_(routines) {}

SceneTree::~SceneTree() = default;

Entity& SceneTree::AddEntity(std::unique_ptr<Entity> owned, Transform* parent) {
    Entity& e = *owned;
    e.storageIndex_ = entities_.size();
    entities_.push_back(std::move(owned));
    if (delayedDestroys_.capacity() < entities_.capacity()) {
        ReserveForEntities(entities_.capacity());
    }
    e.transform_.parent_ = parent;
    if (parent != nullptr) {
        e.transform_.carrierMoves_ = parent->carrierMoves_;
    }
    AttachToParent(e.transform_, -1);
    e.activeInHierarchy_ = e.activeSelf_ && (parent == nullptr || parent->entity().activeInHierarchy_);
    hooks_.MarkChanged();
    return e;
}

void SceneTree::NoteComponentAdded() {
    ++componentCount_;
    if (destroyedComponents_.capacity() < componentCount_) {
        destroyedComponents_.reserve(2 * componentCount_);
        spareComponents_.reserve(2 * componentCount_);
    }
}

void SceneTree::ReserveForEntities(size_t count) {
    delayedDestroys_.reserve(count);
    delayGroups_.reserve(count);
    destroyedEntities_.reserve(count);
    spareEntities_.reserve(count);
    deleteOrder_.reserve(count);
    activationChanged_.reserve(count);
    activationStack_.reserve(count);
}

std::vector<Transform*>& SceneTree::SiblingsOf(const Transform& t) {
    return t.parent_ != nullptr ? t.parent_->children_ : roots_;
}

void SceneTree::DetachFromParent(Transform& t) {
    HookLists::CountHooked(t.parent_, -static_cast<int64_t>(t.entity_->hookedInSubtree_));
    std::vector<Transform*>& siblings = SiblingsOf(t);
    auto it = std::find(siblings.begin(), siblings.end(), &t);
    if (it != siblings.end()) {
        siblings.erase(it);
    }
}

void SceneTree::AttachToParent(Transform& t, int index) {
    std::vector<Transform*>& siblings = SiblingsOf(t);
    if (index < 0 || index >= static_cast<int>(siblings.size())) {
        siblings.push_back(&t);
    } else {
        siblings.insert(siblings.begin() + index, &t);
    }
    HookLists::CountHooked(t.parent_, t.entity_->hookedInSubtree_);
}

Entity* SceneTree::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (Transform* root : roots_) {
        Entity& e = root->entity();
        if (!e.destroyed_ && e.name() == rootName) {
            if (slash == std::string_view::npos) {
                return &e;
            }
            Transform* found = root->Find(path.substr(slash + 1));
            if (found != nullptr && !found->entity().destroyed_) {
                return &found->entity();
            }
        }
    }
    return nullptr;
}

void SceneTree::KeepAcrossLoads(Entity& entity) {
    if (entity.transform_.parent_ != nullptr) {
        // Only whole trees can outlive a scene: keep the root the entity belongs to.
        entity.transform_.root()->entity().keepAcrossLoads_ = true;
        return;
    }
    entity.keepAcrossLoads_ = true;
}

void SceneTree::SetActiveInHierarchy(Entity& top, bool parentActive) {
    bool now = parentActive && top.activeSelf_;
    if (now == top.activeInHierarchy_) {
        return;
    }
    // Pre-order walk; a subtree whose state does not change is skipped whole. Both lists are
    // reused scratch, so switching pooled objects on and off every frame allocates nothing. The
    // hooks below may switch other entities: that nested call appends past this call's range and
    // trims back to it, so the range is walked by index.
    std::vector<Entity*>& changed = activationChanged_;
    const size_t base = changed.size();
    std::vector<std::pair<Entity*, bool>>& stack = activationStack_;
    const size_t stackBase = stack.size();
    stack.emplace_back(&top, parentActive);
    while (stack.size() > stackBase) {
        auto [e, parentState] = stack.back();
        stack.pop_back();
        bool state = parentState && e->activeSelf_;
        if (state == e->activeInHierarchy_) {
            continue;
        }
        e->activeInHierarchy_ = state;
        changed.push_back(e);
        const auto& children = e->transform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.emplace_back(&(*it)->entity(), state);
        }
    }
    if (now) {
        hooks_.NoteSwitchedOn();
    }
    // Switching alone leaves the hook lists as they are (they hold inactive components too and
    // skip them when running); only a component created below joins them.
    const size_t end = changed.size();
    if (building()) {
        changed.resize(base);
        return;
    }
    if (now) {
        for (size_t k = base; k < end; ++k) {
            Entity* e = changed[k];
            if (!e->activeInHierarchy_ || e->destroyed_) {
                continue;
            }
            for (size_t i = 0; i < e->components_.size(); ++i) {
                Component* c = e->components_[i].get();
                if (c->destroyed_) {
                    continue;
                }
                if (!c->created_) {
                    hooks_.MarkCreated(*c);
                    c->OnCreate();
                    hooks_.QueueStart(*c);
                } else {
                    c->OnActivated();
                }
            }
        }
    } else {
        for (size_t k = base; k < end; ++k) {
            Entity* e = changed[k];
            for (size_t i = 0; i < e->components_.size(); ++i) {
                Component* c = e->components_[i].get();
                routines_.StopAll(*c);
                if (c->created_ && !c->destroyed_) {
                    c->OnDeactivated();
                }
            }
        }
    }
    changed.resize(base);
}

void SceneTree::RunCreation(Entity& root) {
    if (building() || !root.activeInHierarchy_ || root.destroyed_) {
        return;
    }
    std::vector<Entity*> order;
    root.ForEachInTree(false, [&](const Entity& e) {
        order.push_back(const_cast<Entity*>(&e));
        return true;
    });
    for (Entity* e : order) {
        // An earlier OnCreate may have switched this entity off or destroyed it.
        if (!e->activeInHierarchy_ || e->destroyed_) {
            continue;
        }
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component* c = e->components_[i].get();
            if (c->created_ || c->destroyed_) {
                continue;
            }
            hooks_.MarkCreated(*c);
            c->OnCreate();
            hooks_.QueueStart(*c);
        }
    }
}

void SceneTree::DiscardUnbuilt(Entity& root) {
    std::vector<Entity*> order;
    root.WalkSubtree([&](Entity& e) { order.push_back(&e); });
    if (root.hookedInSubtree_ != 0) {
        hooks_.MarkChanged();
    }
    DetachFromParent(root.transform_);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        DeleteEntity(**it);
    }
}

void SceneTree::MarkComponentDestroyed(Component& c) {
    if (c.destroyed_) {
        return;
    }
    c.destroyed_ = true;
    c.MarkDestroyed();
    routines_.StopAll(c);
    if (c.created_ && (c.hookMask_ & ANY_HOOK)) {
        hooks_.MarkChanged();
    }
}

void SceneTree::MarkEntityDestroyed(Entity& top) {
    if (top.destroyed_) {
        return;
    }
    top.WalkSubtree([&](Entity& e) {
        e.destroyed_ = true;
        e.MarkDestroyed();
        e.transform_.MarkDestroyed();
        for (auto& c : e.components_) {
            MarkComponentDestroyed(*c);
        }
    });
    destroyedEntities_.push_back(&top);
    if (top.hookedInSubtree_ != 0) {
        hooks_.MarkChanged();
    }
}

void SceneTree::Destroy(Entity& entity, float delaySeconds, int frame) {
    if (entity.destroyed_) {
        return;
    }
    if (delaySeconds > 0.0f) {
        DestroyLater({entity.id(), &entity, nullptr}, delaySeconds, frame);
        return;
    }
    MarkEntityDestroyed(entity);
}

void SceneTree::Destroy(Component& component, float delaySeconds, int frame) {
    if (component.destroyed_) {
        return;
    }
    if (delaySeconds > 0.0f) {
        DestroyLater({component.id(), nullptr, &component}, delaySeconds, frame);
        return;
    }
    MarkComponentDestroyed(component);
    destroyedComponents_.push_back(&component);
}

void SceneTree::DestroyLater(PendingDestroy pending, float delaySeconds, int frame) {
    delayedDestroys_.push_back(pending);
    // A group asked for in this frame is never due in it, so a destroy asked for while the
    // due ones are marked never joins the group being walked.
    if (!delayGroups_.empty()) {
        DelayGroup& last = delayGroups_.back();
        if (last.requestedFrame == frame && last.delay == delaySeconds) {
            ++last.count;
            return;
        }
    }
    delayGroups_.push_back({delaySeconds, delaySeconds, frame, 1});
}

void SceneTree::TickDelayedDestroys(const TimeState& time) {
    // Each group's clock runs down by the frame time from the frame after it was asked for, and
    // the groups that ran out are destroyed in the order they were asked for. Those still
    // waiting move down over them, in one pass over the groups; the destroys are walked only
    // when some group is due. Whether a target still lives matters only once it is due: one
    // that died meanwhile is dropped then, unseen. Marking runs no hooks; should a destroy be
    // asked for mid-walk all the same, its group comes last and is met in this same pass.
    size_t keptGroups = 0;
    size_t read = 0;
    size_t write = 0;
    bool due = false;
    for (size_t g = 0; g < delayGroups_.size(); ++g) {
        DelayGroup group = delayGroups_[g];
        if (group.requestedFrame != time.frameCount) {
            group.remaining -= time.deltaTime;
        }
        const size_t end = read + group.count;
        if (group.remaining > 0.0f) {
            if (due) {
                std::copy(delayedDestroys_.begin() + static_cast<ptrdiff_t>(read),
                          delayedDestroys_.begin() + static_cast<ptrdiff_t>(end),
                          delayedDestroys_.begin() + static_cast<ptrdiff_t>(write));
            }
            write += group.count;
            read = end;
            delayGroups_[keptGroups++] = group;
            continue;
        }
        due = true;
        for (; read < end; ++read) {
            const PendingDestroy d = delayedDestroys_[read];
            if (!Object::IsLive(d.target)) {
                continue;
            }
            if (d.entity != nullptr) {
                MarkEntityDestroyed(*d.entity);
            } else {
                MarkComponentDestroyed(*d.component);
                destroyedComponents_.push_back(d.component);
            }
        }
    }
    delayGroups_.resize(keptGroups);
    delayedDestroys_.resize(write);
}

void SceneTree::FlushDestroyed() {
    if (destroyedEntities_.empty() && destroyedComponents_.empty()) {
        return;
    }
    // Whether a hooked component goes, which the hook lists may still hold.
    bool hooked = false;
    // OnDestroy may destroy more; keep going until nothing new is marked.
    while (!destroyedEntities_.empty() || !destroyedComponents_.empty()) {
        // The lists trade places with kept, empty ones, so marking more (now or in a later frame)
        // reuses their room rather than allocating.
        std::vector<Component*> components = std::move(spareComponents_);
        components.clear();
        components.swap(destroyedComponents_);
        std::vector<Entity*> entities = std::move(spareEntities_);
        entities.clear();
        entities.swap(destroyedEntities_);

        for (Component* c : components) {
            if (c->created_) {
                c->OnDestroy();
            }
        }
        for (Entity* e : entities) {
            e->WalkSubtree([](Entity& ce) {
                for (auto& c : ce.components_) {
                    if (c->created_) {
                        c->OnDestroy();
                    }
                }
            });
        }
        for (Component* c : components) {
            Entity& owner = *c->entity_;
            if (owner.destroyed_) {
                continue; // goes with its entity below or in a later pass
            }
            if (c->created_ && (c->hookMask_ & ANY_HOOK)) {
                HookLists::CountHooked(&owner.transform_, -1);
                hooked = true;
            }
            hooks_.CountPresent(c->hookMask_, -1);
            --componentCount_;
            auto& list = owner.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (Entity* e : entities) {
            // Deepest first, from a kept list (walked by index from where this tree's part starts).
            const size_t base = deleteOrder_.size();
            e->WalkSubtree([&](Entity& ce) { deleteOrder_.push_back(&ce); });
            hooked = hooked || e->hookedInSubtree_ != 0;
            DetachFromParent(e->transform_);
            for (size_t k = deleteOrder_.size(); k > base; --k) {
                DeleteEntity(*deleteOrder_[k - 1]);
            }
            deleteOrder_.resize(base);
        }
        components.clear();
        spareComponents_ = std::move(components);
        entities.clear();
        spareEntities_ = std::move(entities);
    }
    if (hooked) {
        hooks_.MarkChanged();
    }
}

void SceneTree::DeleteEntity(Entity& e) {
    size_t index = e.storageIndex_;
    if (index >= entities_.size() || entities_[index].get() != &e) {
        return;
    }
    for (const auto& c : e.components_) {
        hooks_.CountPresent(c->hookMask_, -1);
    }
    componentCount_ -= e.components_.size();
    if (index + 1 != entities_.size()) {
        std::swap(entities_[index], entities_.back());
        entities_[index]->storageIndex_ = index;
    }
    entities_.pop_back();
}
