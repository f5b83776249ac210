#pragma once
// One running engine: the scene tree, time, the frame loop and the subsystems (physics, tweens,
// UI, audio, store, devices). It is headless unless a front end attaches its devices. Tests,
// tools and the game all drive it the same way:
//
//   World world(options);
//   world.LoadScene("game");
//   world.Pointer().Down(540, 400);
//   world.StepSeconds(2.0f);
//
// On each thread one World is current: the newest one alive there, whatever order Worlds are
// destroyed in. Engine-wide helpers such as Time:: read it. Worlds on different threads share
// nothing that changes: the object table, the random generator, the game's manager instances and
// the log sink are kept per thread. The World runs the frame's phases in order (RunFrame); the
// scene tree, the lifecycle hook lists, the routines and the clock are parts of their own
// (SceneTree, HookLists, RoutineScheduler, FrameClock).

#include "core/Quaternion.h"
#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/FrameClock.h"
#include "platform/HookLists.h"
#include "platform/PlatformKind.h"
#include "platform/PointerInput.h"
#include "platform/Routine.h"
#include "platform/RoutineScheduler.h"
#include "platform/SceneTree.h"
#include "platform/WorldSystem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Analytics;
class Component;
class Content;
class Entity;
class Haptics;
class HapticDevice;
class KeyValueStore;
class Object;
class RecordingHapticDevice;
class Template;
class Transform;

struct WorldOptions {
    std::filesystem::path contentRoot;
    // Save file; ":memory:" keeps nothing. Empty means the default location.
    std::string savePath = ":memory:";
    PlatformKind platform = PlatformKind::AndroidPlayer;
    std::optional<uint32_t> seed;
    float frameTime = 1.0f / 60.0f;
    Vector2 screenSize{1080.0f, 1920.0f};
    // Optional device supplied by a front end; headless runs record pulses instead.
    HapticDevice* hapticDevice = nullptr;
};

class World {
public:
    explicit World(WorldOptions options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The newest World alive on this thread, or null.
    static World* Current();

    const WorldOptions& options() const { return options_; }

    // --- Scene tree ---
    Entity& CreateEntity(std::string name, Entity* parent = nullptr);
    // Marks at once (no further hooks, look-ups skip it, Refs read empty) and removes at the end
    // of the frame after OnDestroy. With a delay the object stays fully alive until the delay
    // (scaled game time) has run out. Destroying an entity destroys its children.
    void Destroy(Entity& entity, float delaySeconds = 0.0f);
    void Destroy(Component& component, float delaySeconds = 0.0f);
    // Marks a root entity to survive scene loads.
    void KeepAcrossLoads(Entity& entity) { tree_.KeepAcrossLoads(entity); }
    const std::vector<Transform*>& roots() const { return tree_.roots(); }
    // Finds a root by name, then descends a slash-separated path ("Canvas/HUD").
    Entity* Find(std::string_view path) const { return tree_.Find(path); }

    // Copies of a loaded template or of a live entity. The first keeps the stored placement as a
    // root; with a parent the local placement is kept under it; with a world placement the copy
    // is put there. Components are created by the same rules as a scene load. Null on failure
    // (the reason is on the log).
    Entity* Instantiate(const Template& source, Transform* parent = nullptr);
    Entity* Instantiate(const Template& source, Transform* parent, Vector3 position, Quaternion rotation);
    Entity* Instantiate(const Entity& source, Transform* parent = nullptr);
    Entity* Instantiate(const Entity& source, Transform* parent, Vector3 position, Quaternion rotation);

    // --- Scenes ---
    // Outside a frame the load happens at once; during a frame it happens at the end of it.
    // Returns false (with the faults on the log and in lastLoadErrors) when the scene cannot be
    // loaded; a refused scene leaves the old scene in place.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    bool ReloadScene() { return LoadScene(activeSceneIndex_); }
    const std::string& activeSceneName() const { return activeSceneName_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    // Fault messages from the last scene load that was refused.
    const std::vector<std::string>& lastLoadErrors() const { return lastLoadErrors_; }

    // --- Frame loop ---
    void Step();
    void Step(float realDeltaTime);
    void StepSeconds(float seconds);
    bool inFrame() const { return inFrame_; }
    // Whether anything draws this world: true unless a headless run says otherwise. Where
    // nothing is drawn, motion that nothing but a picture ever reads (scenery's idle tweens) may
    // rest; it must change nothing else the game computes.
    bool drawn() const { return drawn_; }
    void SetDrawn(bool drawn) {
        drawn_ = drawn;
        hooks_.SetDrawn(drawn);
    }

    TimeState& time() { return clock_.state(); }
    const TimeState& time() const { return clock_.state(); }
    Vector2 screenSize() const { return options_.screenSize; }
    void SetScreenSize(Vector2 size) { options_.screenSize = size; }
    PlatformKind platform() const { return options_.platform; }

    // --- Devices and services ---
    PointerInput& Pointer() { return pointer_; }
    Content& content() { return *content_; }
    KeyValueStore& store() { return *store_; }
    Haptics& haptics() { return *haptics_; }
    RecordingHapticDevice& recordedHaptics() { return *recordedHaptics_; }
    Analytics& analytics() { return *analytics_; }

    template <class T> T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        const size_t slot = SystemSlot<T>();
        if (systemSlots_.size() <= slot) {
            systemSlots_.resize(slot + 1, nullptr);
        }
        systemSlots_[slot] = system.get();
        systems_.push_back(std::move(system));
        return ref;
    }
    // Asked for many times a frame (every raycast): one index into a short list.
    template <class T> T* GetSystem() const {
        const size_t slot = SystemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }
    template <class T> T& System() const { return *GetSystem<T>(); }

    // How many entities the scene tree has room for: a bound for lists kept per transform.
    size_t entityRoom() const { return tree_.entityRoom(); }

    // --- Used by Entity, Transform and Component ---
    void MarkTreeChanged() { hooks_.MarkChanged(); }
    void NoteActivation() { hooks_.NoteActivation(); }
    // Grows whenever some transform's world placement may have changed, so caches of world
    // placements (the physics) can tell at a glance that nothing moved.
    uint64_t transformChanges() const { return transformChanges_; }
    // Grows whenever some entity's layer changes, so lists kept by layer can tell they still hold.
    uint64_t layerChanges() const { return layerChanges_; }
    void NoteLayerChange() { ++layerChanges_; }
    // Grows whenever an existing entity is put under a parent (or moved among its siblings), so
    // what was found up a parent chain can tell the chain still stands.
    uint64_t reparents() const { return reparents_; }
    // The transforms carrying colliders that moved since the last TakeMovedColliderCarriers.
    std::span<Transform* const> movedColliderCarriers() const {
        return {movedColliderCarriers_.data(), movedCarrierCount_};
    }
    // The round those transforms were queued in; the next starts with TakeMovedColliderCarriers.
    uint64_t colliderMoveRound() const { return colliderMoveRound_; }
    void TakeMovedColliderCarriers() {
        movedCarrierCount_ = 0;
        ++colliderMoveRound_;
    }
    RoutineHandle StartRoutine(Component& owner, Routine routine) {
        return routines_.Start(owner, std::move(routine), time());
    }
    void StopRoutine(RoutineHandle handle) { routines_.Stop(handle); }
    void StopRoutines(const Component& owner) { routines_.StopAll(owner); }
    // Runs OnCreate for the not-yet-created components of `root`'s subtree that are active in
    // the hierarchy, in tree order, and queues their OnStart.
    void RunCreation(Entity& root) { tree_.RunCreation(root); }
    // While a BuildScope lives, adding components and activating entities runs no hooks; the
    // builder runs RunCreation on what it built afterwards.
    struct BuildScope {
        explicit BuildScope(World& w) : world(w) { world.tree_.BeginBuild(); }
        ~BuildScope() { world.tree_.EndBuild(); }
        World& world;
    };
    bool building() const { return tree_.building(); }
    // Deletes an entity tree at once without hooks; only for trees whose components were never
    // created (a build that failed half-way).
    void DiscardUnbuilt(Entity& root) { tree_.DiscardUnbuilt(root); }

private:
    friend class Entity;
    friend class Transform;

    // One frame, phase by phase.
    void RunFrame(float realDeltaTime);
    void RunPhysicsStep();
    bool LoadSceneNow(int buildIndex);

    // The tree's own operations, for Entity and Transform.
    void SetActiveInHierarchy(Entity& e, bool parentActive) { tree_.SetActiveInHierarchy(e, parentActive); }
    std::vector<Transform*>& SiblingsOf(const Transform& t) { return tree_.SiblingsOf(t); }
    void DetachFromParent(Transform& t) { tree_.DetachFromParent(t); }
    void AttachToParent(Transform& t, int index) {
        ++reparents_;
        tree_.AttachToParent(t, index);
    }

    WorldOptions options_;
    FrameClock clock_;
    PointerInput pointer_;

    std::unique_ptr<Content> content_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<RecordingHapticDevice> recordedHaptics_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Analytics> analytics_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    // Each system type's place in systemSlots_, the same in every World of the process.
    static size_t NewSystemSlot();
    template <class T> static size_t SystemSlot() {
        static const size_t slot = NewSystemSlot();
        return slot;
    }
    std::vector<WorldSystem*> systemSlots_;

    // The tree, whose destruction talks to the other two, is declared last and so goes first.
    RoutineScheduler routines_;
    HookLists hooks_;
    SceneTree tree_{hooks_, routines_};

    uint64_t transformChanges_ = 0;
    uint64_t layerChanges_ = 0;
    uint64_t reparents_ = 0;
    // Transforms carrying colliders that moved since the physics last read the list, each once
    // per round: the first `movedCarrierCount_` slots of a list kept as long as there is room for
    // entities, so queueing one is a store. The physics empties it and starts the next round.
    std::vector<Transform*> movedColliderCarriers_;
    size_t movedCarrierCount_ = 0;
    uint64_t colliderMoveRound_ = 1;

    bool inFrame_ = false;
    bool drawn_ = true;
    int requestedScene_ = -1;
    std::string activeSceneName_;
    int activeSceneIndex_ = -1;
    std::vector<std::string> lastLoadErrors_;
};
