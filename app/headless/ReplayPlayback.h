#pragma once
// Plays a Replay back into a session built from its start: Open reads the file and checks it
// against the content (a level it lacks is an error; other content only a note, as the run may
// then go differently), StartSession builds the World with the replay's seed, rules, screen and
// saved values and loads the first scene, and Next gives each recorded frame in turn: it
// restarts the scene where the run was restarted and hands the World the frame's pointer
// events, and the caller steps the recorded time.

#include "app/headless/Replay.h"

#include <iosfwd>
#include <memory>
#include <string>

class GameSession;
class HapticDevice;

class ReplayPlayback {
public:
    explicit ReplayPlayback(std::shared_ptr<const Replay> replay) : replay_(std::move(replay)) {}

    // Reads `file` for playing on `contentDir`. False with one line in `error` for a file that
    // cannot be played; `note` is set when it was recorded with other content.
    static bool Open(const std::string& file, const std::string& contentDir, Replay& replay,
                     std::string& error, std::string& note);

    // A session at the replay's start with its saved values, its first scene not loaded yet.
    std::unique_ptr<GameSession> MakeSession(const std::string& contentDir,
                                             HapticDevice* hapticDevice = nullptr) const;
    // A session at the replay's start, its first scene loaded; null with the reason on `err`.
    std::unique_ptr<GameSession> StartSession(const std::string& contentDir, std::ostream& err,
                                              HapticDevice* hapticDevice = nullptr) const;

    // Hands over the next frame: restarts `session` where the run did, queues the frame's
    // pointer events and sets `dt` to step. False once every frame has been given.
    bool Next(GameSession& session, float& dt);

    // Back to the first frame (for a new session).
    void Rewind() { next_ = 0; }
    bool done() const { return next_ >= replay_->entries.size(); }
    const Replay& replay() const { return *replay_; }

private:
    std::shared_ptr<const Replay> replay_;
    size_t next_ = 0;
};
