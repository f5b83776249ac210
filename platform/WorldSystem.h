#pragma once
// An engine subsystem that the frame loop calls at its phases (see World::Step). Systems are
// installed once per World, in a fixed order, and live for the whole run.

class Entity;
class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;

    // Phase 1: read device input.
    virtual void ReadInput(World&) {}
    // Phase 2, inside each fixed step after the components' OnPhysicsStep: simulate.
    virtual void SimulatePhysics(World&, float /*fixedDeltaTime*/) {}
    // Phase 3: deliver pointer-down / pointer-up / click to UI elements.
    virtual void DeliverPointer(World&) {}
    // Phase 6: advance tweens by scaled and unscaled frame time.
    virtual void AdvanceTweens(World&, float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    // Phase 8, before pending destructions are flushed.
    virtual void EndOfFrame(World&) {}
    // Before the old scene's entities are destroyed by a scene load.
    virtual void SceneUnloading(World&) {}
    // Before every entity is destroyed as the World itself goes (their OnDestroy still to come).
    virtual void WorldClosing(World&) {}
};
