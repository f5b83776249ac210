/*
 * Runs one game: its scene tree, systems, hooks, routines and clock. A frame reads input, takes
 * its physics steps, delivers the pointer, runs starts and frame hooks, then routines and tweens,
 * and deletes what was destroyed last. Instantiating and scene loading share a pattern: the
 * content builds entities, then RunCreation brings them to life. A scene asked for during a frame
 * waits in requestedScene_ until that frame is over.
 */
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
#include <atomic>
#include <cmath>

namespace {

// The Worlds alive on this thread, oldest first. Each thread that runs Worlds (a tool may play
// several levels at once, one World per thread) has its own current one.
std::vector<World*>& LiveWorlds() {
    thread_local std::vector<World*> worlds;
    return worlds;
}

} // namespace

World::World(WorldOptions options) : options_(std::move(options)) {
    // Registered first, so World::Current() already answers with this World while its parts and
    // systems are being made.
    LiveWorlds().push_back(this);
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
    for (auto& system : systems_) {
        system->WorldClosing(*this);
    }
    for (bool persistent : {false, true}) {
        // Each pass takes a fresh copy of the roots: the loop holds if the list changes, and the
        // second pass sees what the first left.
        for (Transform* root : std::vector<Transform*>(tree_.roots())) {
            if (root->entity().keepAcrossLoads_ == persistent) {
                tree_.MarkEntityDestroyed(root->entity());
            }
        }
        tree_.FlushDestroyed();
    }
    // Nothing deleted from here on finds itself queued for the physics.
    TakeMovedColliderCarriers();
    routines_.Clear();
    systems_.clear();
    // Whatever order Worlds go in, the current one is always a live one: the newest left.
    std::erase(LiveWorlds(), this);
}

size_t World::NewSystemSlot() {
    static std::atomic<size_t> next{0};
    // One counter for all Worlds and threads: the first call gets 0, the next 1, and two threads
    // asking at once never share a slot.
    return next.fetch_add(1);
}

World* World::Current() {
    const std::vector<World*>& worlds = LiveWorlds();
    // With A, B and C made in that order, C is current; destroying A changes nothing, destroying C
    // makes B current.
    return worlds.empty() ? nullptr : worlds.back();
}

Entity& World::CreateEntity(std::string name, Entity* parent) {
    Entity& e = tree_.AddEntity(std::make_unique<Entity>(*this, std::move(name)),
                                parent ? &parent->transform() : nullptr);
    // Room for every transform to have moved, so queueing the moved ones never allocates.
    if (movedColliderCarriers_.size() < tree_.entityRoom()) {
        // MarkDirty writes by index below size(), so capacity alone would not do. entityRoom() is
        // itself a capacity, so this runs only after the tree's list has grown: once sized for 64,
        // the queue stays as it is until there is room for more.
        movedColliderCarriers_.reserve(tree_.entityRoom());
        movedColliderCarriers_.resize(tree_.entityRoom());
    }
    return e;
}

void World::Destroy(Entity& entity, float delaySeconds) {
    tree_.Destroy(entity, delaySeconds, time().frameCount);
}

void World::Destroy(Component& component, float delaySeconds) {
    tree_.Destroy(component, delaySeconds, time().frameCount);
}

// ---------------------------------------------------------------------------------------------
// Instantiation

Entity* World::Instantiate(const Template& source, Transform* parent) {
    std::vector<std::string> errors;
    Entity* copy = content_->BuildTemplate(*this, source, parent, errors);
    // Errors are logged but do not stop the copy: if one was built, it is still created and
    // returned.
    for (const std::string& e : errors) {
        Log::Error(e);
    }
    if (copy != nullptr) {
        tree_.RunCreation(*copy);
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
        // Placed before creation, so OnCreate already sees the final placement. The values are
        // world ones: under an unturned, unscaled parent at x = 10, position x = 12 becomes local
        // x = 2.
        copy->transform().SetPositionAndRotation(position, rotation);
        tree_.RunCreation(*copy);
    }
    return copy;
}

Entity* World::Instantiate(const Entity& source, Transform* parent) {
    Entity* copy = content_->BuildCopy(*this, source, parent);
    if (copy != nullptr) {
        tree_.RunCreation(*copy);
    }
    return copy;
}

Entity* World::Instantiate(const Entity& source, Transform* parent, Vector3 position, Quaternion rotation) {
    Entity* copy = content_->BuildCopy(*this, source, parent);
    if (copy != nullptr) {
        copy->transform().SetPositionAndRotation(position, rotation);
        tree_.RunCreation(*copy);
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
    // Hooks and systems are still at work on the old scene, so the load is only noted. True then
    // means accepted, not loaded, and a later request in the same frame replaces this one: 2, then
    // 3, loads just 3.
    if (inFrame_) {
        requestedScene_ = buildIndex;
        return true;
    }
    return LoadSceneNow(buildIndex);
}

bool World::LoadSceneNow(int buildIndex) {
    std::string name = content_->SceneNameAt(buildIndex);
    // Copied before building, because the new scene's roots join the same tree and must not be
    // marked with the old ones. Until the build succeeds no old root is marked, so a failed load
    // keeps the old scene.
    std::vector<Transform*> oldRoots = tree_.roots();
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
            tree_.MarkEntityDestroyed(root->entity());
        }
    }
    tree_.FlushDestroyed();

    // Set between the old scene's OnDestroy and the new one's OnCreate, so each finds its own
    // scene's name and index.
    activeSceneName_ = name;
    activeSceneIndex_ = buildIndex;
    clock_.ResetForScene();
    for (Entity* root : newRoots) {
        tree_.RunCreation(*root);
    }
    return true;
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
    // Rounds up to whole frames, forgiving a sliver of float error: 2.5 frames' worth runs 3, but
    // 5.00001 runs 5, not 6. Zero or less runs none.
    int frames = static_cast<int>(std::ceil(seconds / options_.frameTime - 1e-4f));
    for (int i = 0; i < frames; ++i) {
        RunFrame(options_.frameTime);
    }
}

void World::RunFrame(float realDeltaTime) {
    inFrame_ = true;
    const int physicsSteps = clock_.BeginFrame(realDeltaTime);
    const TimeState& now = clock_.state();

    for (auto& system : systems_) {
        system->ReadInput(*this);
    }
    for (int steps = physicsSteps; steps > 0; --steps) {
        RunPhysicsStep();
    }
    for (auto& system : systems_) {
        system->DeliverPointer(*this);
    }
    // A level built inside an OnStart gets its own OnStart calls in this same phase.
    hooks_.RunPendingStarts();
    hooks_.Run(HOOK_FRAME, tree_.roots());
    routines_.Resume(RoutineWait::NextFrame, now);
    for (auto& system : systems_) {
        system->AdvanceTweens(*this, now.deltaTime, now.unscaledDeltaTime);
    }
    // After routines and tweens, so these hooks see what both did this frame.
    hooks_.Run(HOOK_AFTER_FRAME, tree_.roots());
    for (auto& system : systems_) {
        system->EndOfFrame(*this);
    }
    // Ticked before the flush, so a delay that runs out now is carried out in this same frame.
    tree_.TickDelayedDestroys(now);
    // Deletions run last: a component destroyed earlier in the frame may still be looked up by
    // another component's frame step.
    tree_.FlushDestroyed();
    // Lowered only after the flush, so a LoadScene from an OnDestroy there is still put off and
    // picked up just below. No request is -1, as 0 is a valid index.
    inFrame_ = false;
    if (requestedScene_ >= 0) {
        int scene = requestedScene_;
        requestedScene_ = -1;
        LoadSceneNow(scene);
    }
}

// Hooks come before the simulation, so what they change counts in this step; waiting routines
// resume after it and see its result.
void World::RunPhysicsStep() {
    clock_.BeginPhysicsStep();
    hooks_.Run(HOOK_PHYSICS_STEP, tree_.roots());
    for (auto& system : systems_) {
        system->SimulatePhysics(*this, clock_.state().fixedDeltaTime);
    }
    routines_.Resume(RoutineWait::EndOfPhysicsStep, clock_.state());
    clock_.EndPhysicsStep();
}
