#pragma once
// `dronerun play --watch`: the level a designer is editing comes back into play as it is saved.
// Before each frame the front end calls Poll: once a change to the content folder has settled
// (see ContentWatcher), the content is checked as `validate` checks it (without the bot's
// plays, which take seconds). With faults, the running game is left as it is and the faults are
// kept for the screen and told on `out` once; without, what the changed files had loaded is
// dropped from the World's content, the scene reloads and, after each frame, AfterFrame brings
// the craft back: if it was flying it presses start again and puts the craft at the distance
// along the path it had reached, so the designer sees the change where they were.

#include "app/headless/ContentWatcher.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class GameSession;

class LiveReload {
public:
    enum class Result { Nothing, Reloaded, Faulty };

    explicit LiveReload(std::filesystem::path contentRoot,
                        ContentWatcher::Mode mode = ContentWatcher::Mode::Auto);

    Result Poll(GameSession& session, std::ostream& out);
    void AfterFrame(GameSession& session);

    // The faults of the content on disk, as `validate` words them; empty while it is sound.
    const std::vector<std::string>& faults() const { return faults_; }
    // Still bringing the craft back after a reload.
    bool restoring() const { return restore_.has_value(); }
    const ContentWatcher& watcher() const { return watcher_; }

private:
    struct Restore {
        float distance = 0.0f;
        bool flying = false;
        bool pressed = false;
    };

    std::filesystem::path root_;
    ContentWatcher watcher_;
    std::vector<std::string> faults_;
    std::optional<Restore> restore_;
};
