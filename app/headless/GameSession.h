#pragma once
// One run of the game as every front end drives it (sim, play and shot): the World built from
// the command line, the scene it starts in, and the frame stepping. The front ends differ only
// in where the frame time comes from and what they do between frames (print, draw, listen to
// the player), so whatever the game needs at start or on a restart is added here once.
//
// The session starts in the first scene of content/scenes/index.json. A scene that cannot be
// loaded is reported in one line on the given stream, naming the list or the fault count (the
// faults themselves are on the log).

#include "app/headless/SessionOptions.h"
#include "platform/World.h"

#include <iosfwd>
#include <memory>
#include <optional>

class HapticDevice;

class GameSession {
public:
    // The World options a command asks for (content root, save, platform, seed, level, screen
    // size, frame time); `hapticDevice` is the front end's motor, if any.
    static WorldOptions OptionsFor(const SessionOptions& session, HapticDevice* hapticDevice = nullptr);

    // `level` is a level number asked for at launch (see LaunchSettings).
    explicit GameSession(WorldOptions options, std::optional<int> level = std::nullopt);
    explicit GameSession(const SessionOptions& session, HapticDevice* hapticDevice = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    World& world() { return *world_; }

    // Loads the starting scene. False, with the reason in one line on `err`, when it cannot.
    bool Start(std::ostream& err);
    // Plays the current scene again from its start (R in the window). Does nothing before Start.
    void Restart();

    // One frame of `realDeltaTime` seconds (the World clamps long frames).
    void Step(float realDeltaTime) { world_->Step(realDeltaTime); }
    // One frame of the fixed frame time.
    void Step() { world_->Step(); }
    // As many fixed frames as cover `seconds`.
    void StepSeconds(float seconds) { world_->StepSeconds(seconds); }

private:
    std::unique_ptr<World> world_;
};
