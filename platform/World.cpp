#include "platform/World.h"

#include "core/Random.h"
#include "platform/Analytics.h"
#include "platform/Entity.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/RecordingHapticDevice.h"
#include "platform/StandardSystems.h"
#include "platform/content/Content.h"

#include <algorithm>
#include <cmath>

namespace {

// Per thread: each thread that runs a World (the balance runs) has its own current one.
World*& CurrentWorld() {
    thread_local World* current = nullptr;
    return current;
}

constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 5;
constexpr float MAX_FRAME_TIME = 0.1f;

} // namespace

World::World(WorldOptions options) : options_(std::move(options)), previousCurrent_(CurrentWorld()) {
    CurrentWorld() = this;
    if (options_.seed) {
        Random::InitState(*options_.seed);
    }
    content_ = std::make_unique<Content>(options_.contentRoot);
    store_ = std::make_unique<KeyValueStore>(options_.savePath.empty() ? KeyValueStore::DefaultPath()
                                                                       : options_.savePath);
    recordedHaptics_ = std::make_unique<RecordingHapticDevice>();
    haptics_ = std::make_unique<Haptics>(options_.platform,
                                         options_.hapticDevice != nullptr
                                             ? options_.hapticDevice
                                             : static_cast<HapticDevice*>(recordedHaptics_.get()));
    analytics_ = std::make_unique<Analytics>();
    InstallStandardSystems(*this);
}

World::~World() {
    // Entities go first, while the systems their OnDestroy may talk to still exist; the scene
    // before what outlives scenes, as when a scene is unloaded, so the scene's OnDestroy still
    // finds the persistent managers (a coin in flight pays its unit).
    for (bool persistent : {false, true}) {
        for (Transform* root : std::vector<Transform*>(roots_)) {
            if (root->entity().keepAcrossLoads_ == persistent) {
                MarkEntityDestroyed(root->entity());
            }
        }
        FlushDestroyed();
    }
    for (RoutineSlot& slot : routines_) {
        if (slot.handle) {
            slot.handle.destroy();
        }
    }
    routines_.clear();
    systems_.clear();
    if (CurrentWorld() == this) {
        CurrentWorld() = previousCurrent_;
    }
}

World* World::Current() {
    return CurrentWorld();
}

// ---------------------------------------------------------------------------------------------
// Scene tree

Entity& World::AddEntity(std::unique_ptr<Entity> owned, Transform* parent) {
    Entity& e = *owned;
    e.storageIndex_ = entities_.size();
    entities_.push_back(std::move(owned));
    e.transform_.parent_ = parent;
    AttachToParent(e.transform_, -1);
    e.activeInHierarchy_ = e.activeSelf_ && (parent == nullptr || parent->entity().activeInHierarchy_);
    MarkTreeChanged();
    return e;
}

Entity& World::CreateEntity(std::string name, Entity* parent) {
    return AddEntity(std::make_unique<Entity>(*this, std::move(name)),
                     parent ? &parent->transform() : nullptr);
}

std::vector<Transform*>& World::SiblingsOf(const Transform& t) {
    return t.parent_ != nullptr ? t.parent_->children_ : roots_;
}

void World::CountHooked(Transform* from, int64_t delta) {
    if (delta == 0) {
        return;
    }
    for (Transform* t = from; t != nullptr; t = t->parent_) {
        t->entity_->hookedInSubtree_ = static_cast<uint32_t>(t->entity_->hookedInSubtree_ + delta);
    }
}

void World::MarkCreated(Component& c) {
    c.created_ = true;
    if (c.hookMask_ & (HOOK_FRAME | HOOK_AFTER_FRAME | HOOK_PHYSICS_STEP)) {
        CountHooked(&c.entity_->transform_, 1);
        MarkTreeChanged();
    }
}

void World::DetachFromParent(Transform& t) {
    CountHooked(t.parent_, -static_cast<int64_t>(t.entity_->hookedInSubtree_));
    std::vector<Transform*>& siblings = SiblingsOf(t);
    auto it = std::find(siblings.begin(), siblings.end(), &t);
    if (it != siblings.end()) {
        siblings.erase(it);
    }
    MarkTreeChanged();
}

void World::AttachToParent(Transform& t, int index) {
    std::vector<Transform*>& siblings = SiblingsOf(t);
    if (index < 0 || index >= static_cast<int>(siblings.size())) {
        siblings.push_back(&t);
    } else {
        siblings.insert(siblings.begin() + index, &t);
    }
    CountHooked(t.parent_, t.entity_->hookedInSubtree_);
    MarkTreeChanged();
}

Entity* World::Find(std::string_view path) const {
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

void World::KeepAcrossLoads(Entity& entity) {
    if (entity.transform_.parent_ != nullptr) {
        // Only whole trees can outlive a scene: keep the root the entity belongs to.
        entity.transform_.root()->entity().keepAcrossLoads_ = true;
        return;
    }
    entity.keepAcrossLoads_ = true;
}

void World::SetActiveInHierarchy(Entity& top, bool parentActive) {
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
    // Switching alone leaves the hook lists as they are (they hold inactive components too and
    // skip them when running); only a component created below joins them.
    const size_t end = changed.size();
    if (buildDepth_ > 0) {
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
                    MarkCreated(*c);
                    c->OnCreate();
                    if (!c->startQueued_) {
                        c->startQueued_ = true;
                        pendingStarts_.emplace_back(c);
                    }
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
                StopRoutines(*c);
                if (c->created_ && !c->destroyed_) {
                    c->OnDeactivated();
                }
            }
        }
    }
    changed.resize(base);
}

void World::RunCreation(Entity& root) {
    if (buildDepth_ > 0 || !root.activeInHierarchy_ || root.destroyed_) {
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
            MarkCreated(*c);
            c->OnCreate();
            if (!c->startQueued_) {
                c->startQueued_ = true;
                pendingStarts_.emplace_back(c);
            }
        }
    }
}

void World::DiscardUnbuilt(Entity& root) {
    std::vector<Entity*> order;
    root.WalkSubtree([&](Entity& e) { order.push_back(&e); });
    DetachFromParent(root.transform_);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        DeleteEntity(**it);
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::MarkComponentDestroyed(Component& c) {
    if (c.destroyed_) {
        return;
    }
    c.destroyed_ = true;
    c.MarkDestroyed();
    StopRoutines(c);
    MarkTreeChanged();
}

void World::MarkEntityDestroyed(Entity& top) {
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
    MarkTreeChanged();
}

void World::Destroy(Entity& entity, float delaySeconds) {
    if (entity.destroyed_) {
        return;
    }
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({entity.id(), &entity, nullptr, delaySeconds, time_.frameCount});
        return;
    }
    MarkEntityDestroyed(entity);
}

void World::Destroy(Component& component, float delaySeconds) {
    if (component.destroyed_) {
        return;
    }
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({component.id(), nullptr, &component, delaySeconds, time_.frameCount});
        return;
    }
    MarkComponentDestroyed(component);
    destroyedComponents_.push_back(&component);
}

void World::TickDelayedDestroys() {
    // Walked by index: a destruction's OnDestroy runs later, so nothing is added mid-walk,
    // but Destroy with a delay may still append, which index iteration tolerates.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        PendingDestroy& d = delayedDestroys_[i];
        if (!Object::IsLive(d.target)) {
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            continue;
        }
        if (d.requestedFrame != time_.frameCount) {
            d.remaining -= time_.deltaTime;
        }
        if (d.remaining <= 0.0f) {
            PendingDestroy due = d;
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            if (due.entity != nullptr) {
                MarkEntityDestroyed(*due.entity);
            } else {
                MarkComponentDestroyed(*due.component);
                destroyedComponents_.push_back(due.component);
            }
            continue;
        }
        ++i;
    }
}

void World::FlushDestroyed() {
    if (destroyedEntities_.empty() && destroyedComponents_.empty()) {
        return;
    }
    // OnDestroy may destroy more; keep going until nothing new is marked.
    while (!destroyedEntities_.empty() || !destroyedComponents_.empty()) {
        std::vector<Component*> components;
        components.swap(destroyedComponents_);
        std::vector<Entity*> entities;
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
            if (c->created_ && (c->hookMask_ & (HOOK_FRAME | HOOK_AFTER_FRAME | HOOK_PHYSICS_STEP))) {
                CountHooked(&owner.transform_, -1);
            }
            auto& list = owner.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (Entity* e : entities) {
            std::vector<Entity*> order;
            e->WalkSubtree([&](Entity& ce) { order.push_back(&ce); });
            DetachFromParent(e->transform_);
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                DeleteEntity(**it);
            }
        }
    }
    MarkTreeChanged();
}

void World::DeleteEntity(Entity& e) {
    size_t index = e.storageIndex_;
    if (index >= entities_.size() || entities_[index].get() != &e) {
        return;
    }
    if (index + 1 != entities_.size()) {
        std::swap(entities_[index], entities_.back());
        entities_[index]->storageIndex_ = index;
    }
    entities_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Instantiation

Entity* World::Instantiate(const Template& source, Transform* parent) {
    std::vector<std::string> errors;
    Entity* copy = content_->BuildTemplate(*this, source, parent, errors);
    for (const std::string& e : errors) {
        Log::Error(e);
    }
    if (copy != nullptr) {
        RunCreation(*copy);
    }
    return copy;
}

Entity* World::Instantiate(const Template& source, Transform* parent, Vector3 position, Quaternion rotation) {
    std::vector<std::string> errors;
    Entity* copy = content_->BuildTemplate(*this, source, parent, errors);
    for (const std::string& e : errors) {
        Log::Error(e);
    }
    if (copy != nullptr) {
        copy->transform().SetPositionAndRotation(position, rotation);
        RunCreation(*copy);
    }
    return copy;
}

Entity* World::Instantiate(const Entity& source, Transform* parent) {
    Entity* copy = content_->BuildCopy(*this, source, parent);
    if (copy != nullptr) {
        RunCreation(*copy);
    }
    return copy;
}

Entity* World::Instantiate(const Entity& source, Transform* parent, Vector3 position, Quaternion rotation) {
    Entity* copy = content_->BuildCopy(*this, source, parent);
    if (copy != nullptr) {
        copy->transform().SetPositionAndRotation(position, rotation);
        RunCreation(*copy);
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Scenes

bool World::LoadScene(const std::string& name) {
    int index = content_->SceneIndexOf(name);
    if (index < 0) {
        lastLoadErrors_ = {"no scene named \"" + name + "\" in scenes/index.json"};
        Log::Error(lastLoadErrors_.front());
        return false;
    }
    return LoadScene(index);
}

bool World::LoadScene(int buildIndex) {
    if (content_->SceneNameAt(buildIndex).empty()) {
        lastLoadErrors_ = {"no scene with build index " + std::to_string(buildIndex)};
        Log::Error(lastLoadErrors_.front());
        return false;
    }
    if (inFrame_) {
        requestedScene_ = buildIndex;
        return true;
    }
    return LoadSceneNow(buildIndex);
}

bool World::LoadSceneNow(int buildIndex) {
    std::string name = content_->SceneNameAt(buildIndex);
    std::vector<Transform*> oldRoots = roots_;
    std::vector<Entity*> newRoots;
    std::vector<std::string> errors;
    if (!content_->BuildScene(*this, name, newRoots, errors)) {
        lastLoadErrors_ = errors;
        for (const std::string& e : errors) {
            Log::Error(e);
        }
        return false;
    }
    lastLoadErrors_.clear();
    for (auto& system : systems_) {
        system->SceneUnloading(*this);
    }
    for (Transform* root : oldRoots) {
        if (!root->entity().keepAcrossLoads_) {
            MarkEntityDestroyed(root->entity());
        }
    }
    FlushDestroyed();

    activeSceneName_ = name;
    activeSceneIndex_ = buildIndex;
    time_.timeScale = 1.0f;
    time_.pendingTimeScale = 1.0f;
    time_.sceneTime = 0.0f;
    time_.unscaledSceneTime = 0.0f;
    for (Entity* root : newRoots) {
        RunCreation(*root);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    if (!owner.isActiveAndEnabled()) {
        Log::Warning("routine not started: \"" + owner.name() + "\" is inactive");
        return {};
    }
    RoutineSlot slot{nextRoutineId_++,  owner.id(), &owner, routine.Release(), 0, 0.0f,
                     RoutineWait::None, false};
    if (!slot.handle) {
        return {};
    }
    uint64_t id = slot.id;
    AdvanceRoutine(slot);
    if (slot.dead) {
        return {};
    }
    // The first step may have switched its own owner off.
    if (!owner.isActiveAndEnabled()) {
        slot.handle.destroy();
        return {};
    }
    (resumingRoutines_ ? newRoutines_ : routines_).push_back(slot);
    return {id};
}

void World::AdvanceRoutine(RoutineSlot& slot) {
    uint64_t outer = runningRoutine_;
    runningRoutine_ = slot.id;
    slot.handle.resume();
    runningRoutine_ = outer;
    if (slot.dead || slot.handle.done()) {
        slot.handle.destroy();
        slot.handle = {};
        slot.dead = true;
        return;
    }
    const auto& promise = slot.handle.promise();
    slot.wait = promise.wait;
    slot.remaining = promise.seconds;
    slot.stamp = slot.wait == RoutineWait::EndOfPhysicsStep ? time_.physicsStepCount
                                                            : static_cast<uint64_t>(time_.frameCount);
}

void World::StopRoutine(RoutineHandle handle) {
    for (auto* list : {&routines_, &newRoutines_}) {
        for (RoutineSlot& slot : *list) {
            if (slot.id == handle.id && !slot.dead) {
                slot.dead = true;
                if (slot.id != runningRoutine_ && slot.handle) {
                    slot.handle.destroy();
                    slot.handle = {};
                }
            }
        }
    }
}

void World::StopRoutines(const Component& owner) {
    for (auto* list : {&routines_, &newRoutines_}) {
        for (RoutineSlot& slot : *list) {
            if (slot.ownerPtr == &owner && !slot.dead) {
                slot.dead = true;
                if (slot.id != runningRoutine_ && slot.handle) {
                    slot.handle.destroy();
                    slot.handle = {};
                }
            }
        }
    }
}

void World::ResumeRoutines(RoutineWait kind) {
    if (routines_.empty()) {
        return;
    }
    resumingRoutines_ = true;
    // Index walk: new routines go to newRoutines_, so routines_ never grows during the walk.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& slot = routines_[i];
        if (slot.dead) {
            continue;
        }
        bool due = false;
        if (kind == RoutineWait::EndOfPhysicsStep) {
            due = slot.wait == RoutineWait::EndOfPhysicsStep && slot.stamp < time_.physicsStepCount;
        } else if (slot.stamp < static_cast<uint64_t>(time_.frameCount)) {
            if (slot.wait == RoutineWait::NextFrame || slot.wait == RoutineWait::None) {
                due = true;
            } else if (slot.wait == RoutineWait::Seconds) {
                slot.remaining -= time_.deltaTime;
                due = slot.remaining <= 0.0f;
            } else if (slot.wait == RoutineWait::SecondsUnscaled) {
                slot.remaining -= time_.unscaledDeltaTime;
                due = slot.remaining <= 0.0f;
            }
        }
        if (due) {
            AdvanceRoutine(routines_[i]);
        }
    }
    resumingRoutines_ = false;
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.dead; });
    for (RoutineSlot& s : newRoutines_) {
        if (!s.dead) {
            routines_.push_back(s);
        }
    }
    newRoutines_.clear();
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void World::Step() {
    RunFrame(options_.frameTime);
}
void World::Step(float realDeltaTime) {
    RunFrame(realDeltaTime);
}

void World::StepSeconds(float seconds) {
    int frames = static_cast<int>(std::ceil(seconds / options_.frameTime - 1e-4f));
    for (int i = 0; i < frames; ++i) {
        RunFrame(options_.frameTime);
    }
}

void World::RunFrame(float realDeltaTime) {
    inFrame_ = true;
    time_.timeScale = time_.pendingTimeScale;
    time_.unscaledDeltaTime = std::clamp(realDeltaTime, 0.0f, MAX_FRAME_TIME);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    ++time_.frameCount;
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    time_.sceneTime += time_.deltaTime;
    time_.unscaledSceneTime += time_.unscaledDeltaTime;

    for (auto& system : systems_) {
        system->ReadInput(*this);
    }
    for (int steps = TakePhysicsSteps(); steps > 0; --steps) {
        RunPhysicsStep();
    }
    for (auto& system : systems_) {
        system->DeliverPointer(*this);
    }
    // A level built inside an OnStart gets its own OnStart calls in this same phase.
    RunPendingStarts();
    RunHook(HOOK_FRAME);
    ResumeRoutines(RoutineWait::NextFrame);
    for (auto& system : systems_) {
        system->AdvanceTweens(*this, time_.deltaTime, time_.unscaledDeltaTime);
    }
    RunHook(HOOK_AFTER_FRAME);
    for (auto& system : systems_) {
        system->EndOfFrame(*this);
    }
    TickDelayedDestroys();
    // Deletions run last: a component destroyed earlier in the frame may still be looked up by
    // another component's frame step.
    FlushDestroyed();
    inFrame_ = false;
    if (requestedScene_ >= 0) {
        int scene = requestedScene_;
        requestedScene_ = -1;
        LoadSceneNow(scene);
    }
}

int World::TakePhysicsSteps() {
    time_.accumulator += time_.deltaTime;
    // A hair of tolerance so that, say, six 1/60 s frames give exactly five 0.02 s steps.
    int steps = static_cast<int>((time_.accumulator + 1e-6f) / time_.fixedDeltaTime);
    if (steps > MAX_PHYSICS_STEPS_PER_FRAME) {
        steps = MAX_PHYSICS_STEPS_PER_FRAME;
        time_.accumulator = 0.0f;
        return steps;
    }
    time_.accumulator = std::max(0.0f, time_.accumulator - static_cast<float>(steps) * time_.fixedDeltaTime);
    return steps;
}

void World::RunPhysicsStep() {
    ++time_.physicsStepCount;
    time_.inPhysicsStep = true;
    RunHook(HOOK_PHYSICS_STEP);
    for (auto& system : systems_) {
        system->SimulatePhysics(*this, time_.fixedDeltaTime);
    }
    ResumeRoutines(RoutineWait::EndOfPhysicsStep);
    time_.inPhysicsStep = false;
}

void World::RunPendingStarts() {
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
}

void World::RebuildHookLists() {
    frameList_.clear();
    afterFrameList_.clear();
    physicsList_.clear();
    // Inactive subtrees too: switching something on must not need a rebuild.
    for (Transform* root : roots_) {
        root->entity().ForEachInTree(true, [&](const Entity& e) {
            if (e.hookedInSubtree_ == 0) {
                return false;
            }
            for (const auto& c : e.components_) {
                if (c->destroyed_ || !c->created_) {
                    continue;
                }
                if (c->hookMask_ & HOOK_FRAME) {
                    frameList_.push_back(c.get());
                }
                if (c->hookMask_ & HOOK_AFTER_FRAME) {
                    afterFrameList_.push_back(c.get());
                }
                if (c->hookMask_ & HOOK_PHYSICS_STEP) {
                    physicsList_.push_back(c.get());
                }
            }
            return true;
        });
    }
    treeChanged_ = false;
}

void World::RunHook(uint8_t hook) {
    if (treeChanged_) {
        RebuildHookLists();
    }
    // Copy first: hooks may activate, create or destroy components while the phase runs.
    // Nothing is deleted before the end of the frame, so the copied pointers stay valid.
    const std::vector<Component*>& list =
        hook == HOOK_FRAME ? frameList_ : (hook == HOOK_AFTER_FRAME ? afterFrameList_ : physicsList_);
    hookScratch_.assign(list.begin(), list.end());
    for (Component* c : hookScratch_) {
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->entity_->activeInHierarchy_) {
            continue;
        }
        switch (hook) {
        case HOOK_FRAME:
            c->OnFrame();
            break;
        case HOOK_AFTER_FRAME:
            c->OnAfterFrame();
            break;
        default:
            c->OnPhysicsStep();
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Time

namespace Time {

float deltaTime() {
    const TimeState& t = World::Current()->time();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
    const TimeState& t = World::Current()->time();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float fixedDeltaTime() {
    return World::Current()->time().fixedDeltaTime;
}
float timeScale() {
    return World::Current()->time().timeScale;
}
void SetTimeScale(float scale) {
    World::Current()->time().pendingTimeScale = std::max(0.0f, scale);
}
float time() {
    return World::Current()->time().sceneTime;
}
float unscaledTime() {
    return World::Current()->time().unscaledSceneTime;
}
int frameCount() {
    return World::Current()->time().frameCount;
}

} // namespace Time
