#pragma once
// Records a run as it is played, for a Replay: told the start of the run before the first scene
// loads, then every pointer event at the moment the front end hands it to the World, every frame
// it steps (with the very time step it gave) and every restart of the scene. The played level is
// read after the first frame. Recording costs a few bytes a frame and never touches the game.

#include "app/headless/Replay.h"

class World;

class ReplayRecorder {
public:
    // The start of a run on `world`, whose first scene has not loaded yet. `contentHash` names
    // the content it plays (see ContentHash); `session` what the command asked for.
    void Begin(World& world, const SessionOptions& session, std::string contentHash);

    void Handed(const PointerEvent& event);
    void Stepped(float dt);
    void Restarted();
    // The level is known once the first frame has built it.
    void AfterFirstFrame(World& world);

    // Ends the recording for good (the content changed under the run, so no replay of what
    // follows could be exact); what was recorded stays.
    void Stop() { recording_ = false; }
    bool recording() const { return recording_; }
    bool begun() const { return begun_; }
    const Replay& replay() const { return replay_; }

private:
    Replay replay_;
    ReplayEntry pending_;
    bool begun_ = false;
    bool recording_ = false;
    bool levelRead_ = false;
};
