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
// Exactly one World is current at a time on each thread (the newest one alive there); engine-wide
// helpers such as Time:: read it. Worlds on different threads share nothing that changes: the
// object table, the random generator, the game's manager instances and the log sink are kept
// per thread.

#include "core/Quaternion.h"
#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/PlatformKind.h"
#include "platform/PointerInput.h"
#include "platform/Routine.h"
#include "platform/WorldSystem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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
    // A level number asked for on the command line (--level N). It stands in for the level number
    // the game scene would otherwise play: the scene's value in the editor, the saved one on the
    // phone players.
    std::optional<int> level;
};

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float pendingTimeScale = 1.0f;
    // Scaled and unscaled seconds since the current scene loaded.
    float sceneTime = 0.0f;
    float unscaledSceneTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    int frameCount = 0;
    uint64_t physicsStepCount = 0;
    float accumulator = 0.0f;
    bool inPhysicsStep = false;
};

class World {
public:
    explicit World(WorldOptions options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The newest World alive.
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
    void KeepAcrossLoads(Entity& entity);
    const std::vector<Transform*>& roots() const { return roots_; }
    // Finds a root by name, then descends a slash-separated path ("Canvas/HUD").
    Entity* Find(std::string_view path) const;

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

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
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
        systemIndex_[std::type_index(typeid(T))] = system.get();
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T> T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T> T& System() const { return *GetSystem<T>(); }

    // --- Used by Entity, Transform and Component ---
    void MarkTreeChanged() { treeChanged_ = true; }
    // Grows whenever some transform's world placement may have changed, so caches of world
    // placements (the physics) can tell at a glance that nothing moved.
    uint64_t transformChanges() const { return transformChanges_; }
    // Grows whenever some entity's layer changes, so lists kept by layer can tell they still hold.
    uint64_t layerChanges() const { return layerChanges_; }
    void NoteLayerChange() { ++layerChanges_; }
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component& owner);
    // Runs OnCreate for the not-yet-created components of `root`'s subtree that are active in
    // the hierarchy, in tree order, and queues their OnStart.
    void RunCreation(Entity& root);
    // While a BuildScope lives, adding components and activating entities runs no hooks; the
    // builder runs RunCreation on what it built afterwards.
    struct BuildScope {
        explicit BuildScope(World& w) : world(w) { ++world.buildDepth_; }
        ~BuildScope() { --world.buildDepth_; }
        World& world;
    };
    bool building() const { return buildDepth_ > 0; }
    // Deletes an entity tree at once without hooks; only for trees whose components were never
    // created (a build that failed half-way).
    void DiscardUnbuilt(Entity& root);

private:
    friend class Entity;
    friend class Transform;

    struct PendingDestroy {
        ObjectId target;
        Entity* entity;
        Component* component;
        float remaining;
        int requestedFrame;
    };
    struct RoutineSlot {
        uint64_t id;
        ObjectId owner;
        Component* ownerPtr;
        Routine::Handle handle;
        uint64_t stamp;
        float remaining;
        RoutineWait wait;
        bool dead;
    };

    void RunFrame(float realDeltaTime);
    int TakePhysicsSteps();
    void RunPhysicsStep();
    void RunPendingStarts();
    void RunHook(uint8_t hook);
    void RebuildHookLists();
    // Keeps Entity::hookedInSubtree_ true from `from` up to its root.
    void CountHooked(Transform* from, int64_t delta);
    // Sets created_ and counts the component into the hook lists.
    void MarkCreated(Component& c);
    void ResumeRoutines(RoutineWait kind);
    void AdvanceRoutine(RoutineSlot& slot);
    void TickDelayedDestroys();
    void FlushDestroyed();
    void MarkEntityDestroyed(Entity& e);
    void MarkComponentDestroyed(Component& c);
    void DeleteEntity(Entity& e);
    bool LoadSceneNow(int buildIndex);

    Entity& AddEntity(std::unique_ptr<Entity> entity, Transform* parent);
    void DetachFromParent(Transform& t);
    void AttachToParent(Transform& t, int index);
    std::vector<Transform*>& SiblingsOf(const Transform& t);
    void SetActiveInHierarchy(Entity& e, bool parentActive);

    WorldOptions options_;
    World* previousCurrent_;
    TimeState time_;
    PointerInput pointer_;

    std::unique_ptr<Content> content_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<RecordingHapticDevice> recordedHaptics_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Analytics> analytics_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemIndex_;

    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<Transform*> roots_;
    std::vector<Entity*> activationChanged_;
    std::vector<std::pair<Entity*, bool>> activationStack_;

    bool treeChanged_ = true;
    uint64_t transformChanges_ = 0;
    uint64_t layerChanges_ = 0;
    // Every created, not yet deleted component with the hook, in tree order, active or not:
    // rebuilt when the tree's shape or order changes or a hooked component is created, never
    // when something is merely switched on or off.
    std::vector<Component*> frameList_;
    std::vector<Component*> afterFrameList_;
    std::vector<Component*> physicsList_;
    std::vector<Component*> hookScratch_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> startScratch_;

    std::vector<PendingDestroy> delayedDestroys_;
    std::vector<Entity*> destroyedEntities_;
    std::vector<Component*> destroyedComponents_;

    std::vector<RoutineSlot> routines_;
    std::vector<RoutineSlot> newRoutines_;
    uint64_t nextRoutineId_ = 1;
    uint64_t runningRoutine_ = 0;
    bool resumingRoutines_ = false;

    int buildDepth_ = 0;
    bool inFrame_ = false;
    int requestedScene_ = -1;
    std::string activeSceneName_;
    int activeSceneIndex_ = -1;
    std::vector<std::string> lastLoadErrors_;
};

// Engine time, read from the current World.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float timeScale();
// Takes effect from the next frame.
void SetTimeScale(float scale);
float time();
float unscaledTime();
int frameCount();
} // namespace Time
