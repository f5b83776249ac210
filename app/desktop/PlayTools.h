#pragma once
// What `dronerun play` adds to the window's loop for designing and debugging levels, kept out of
// the loop itself:
// - the run's replay: every pointer event as it is handed to the World, every step and restart
//   (ReplayRecorder); kept in the replay folder when the window closes, and on F9 at once under a
//   name it prints;
// - a recorded run shown instead of a player's (--replay): the recorded events and time steps
//   drive the World, the player's input is dropped; R starts the replay over in a fresh World;
// - the run's trace (--trace), as `sim --trace` writes it;
// - live reload (--watch, see LiveReload), its faults drawn over the game until fixed. A reload
//   ends the replay's recording: what follows played on other content.
//
// DesktopApp calls it at the points named below, in this order within a frame: BeforeFrame,
// Handed for each event, AfterFrame once the World stepped.

#include "app/headless/LiveReload.h"
#include "app/headless/PlayObserver.h"
#include "app/headless/ReplayFolder.h"
#include "app/headless/ReplayPlayback.h"
#include "app/headless/ReplayRecorder.h"
#include "app/headless/SessionOptions.h"
#include "app/headless/Trace.h"
#include "core/Vector2.h"
#include "platform/PointerInput.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

class GameSession;
class HapticDevice;
class SceneCollector;
struct RenderFrame;

class PlayTools {
public:
    explicit PlayTools(const PlayOptions& play);
    ~PlayTools();
    PlayTools(const PlayTools&) = delete;
    PlayTools& operator=(const PlayTools&) = delete;

    // The session the window plays: a replay's start, or the play options' (not started yet).
    std::unique_ptr<GameSession> MakeSession(HapticDevice* hapticDevice) const;

    // Before the first scene loads, and after it did. False (with the reason on `err`) when the
    // trace cannot be written.
    bool BeforeStart(GameSession& session, std::ostream& err);

    // Before the events are handed over: drops the player's events while a replay plays and
    // puts the recorded ones on the World, sets the step; picks up content changes. Whether to
    // step the World this frame.
    bool BeforeFrame(GameSession& session, std::vector<PointerEvent>& events, float& dt, bool paused);
    void Handed(const PointerEvent& event);
    void AfterFrame(GameSession& session, float dt);

    // R: true when a fresh session replaces `session` (a replay starts over), false when the
    // scene simply restarts (which the recording notes).
    bool Restart(std::unique_ptr<GameSession>& session, HapticDevice* hapticDevice);

    // F9: writes the run so far as a kept replay and says where on `out`; the path, or empty.
    std::filesystem::path SaveReplay(std::ostream& out);
    // The window closes: the run's replay goes to the replay folder, the trace is closed.
    void Finish(std::ostream& out);

    // Live-reload faults and the replay's progress, drawn over the game.
    void Overlay(SceneCollector& collector, RenderFrame& frame, Vector2 screen) const;

    const ReplayRecorder& recorder() const { return recorder_; }
    const LiveReload* liveReload() const { return liveReload_ ? &*liveReload_ : nullptr; }
    bool replaying() const { return playback_.has_value(); }

private:
    PlayOptions play_;
    ReplayFolder folder_;
    ReplayRecorder recorder_;
    std::optional<ReplayPlayback> playback_;
    bool replayEnded_ = false;
    std::optional<LiveReload> liveReload_;
    std::unique_ptr<PlayObserver> observer_;
    Trace trace_;
    bool started_ = false;
    bool finished_ = false;
};
