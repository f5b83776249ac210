#include "app/desktop/PlayTools.h"

#include "app/frame/SceneCollector.h"
#include "app/headless/ContentHash.h"
#include "app/headless/GameSession.h"
#include "core/Color.h"

#include <ctime>
#include <iostream>

namespace {

std::filesystem::path FolderFor(const PlayOptions& play) {
    return play.replayDir.empty() ? ReplayFolder::Default() : std::filesystem::path(play.replayDir);
}

} // namespace

PlayTools::PlayTools(const PlayOptions& play) : play_(play), folder_(FolderFor(play)) {
    if (play_.replay) {
        playback_.emplace(play_.replay);
    }
    if (play_.watch && !play_.replay) {
        liveReload_.emplace(play_.contentDir);
        std::cout << "dronerun: watching " << play_.contentDir << " for changes ("
                  << liveReload_->watcher().how() << ")\n";
    }
}

PlayTools::~PlayTools() = default;

std::unique_ptr<GameSession> PlayTools::MakeSession(HapticDevice* hapticDevice) const {
    if (playback_) {
        return playback_->MakeSession(play_.contentDir, hapticDevice);
    }
    return std::make_unique<GameSession>(play_, hapticDevice);
}

bool PlayTools::BeforeStart(GameSession& session, std::ostream& err) {
    if (play_.traceFile) {
        std::string error;
        if (!trace_.Open(*play_.traceFile, error)) {
            err << "dronerun: " << error << '\n';
            return false;
        }
        observer_ = std::make_unique<PlayObserver>();
    }
    if (play_.record && !playback_) {
        recorder_.Begin(session.world(), play_, ContentHash::Of(play_.contentDir));
    }
    return true;
}

bool PlayTools::BeforeFrame(GameSession& session, std::vector<PointerEvent>& events, float& dt, bool paused) {
    if (liveReload_ && liveReload_->Poll(session, std::cout) == LiveReload::Result::Reloaded &&
        recorder_.recording()) {
        recorder_.Stop();
        std::cout << "dronerun: the replay of this run ends at the reload (the content changed under it)\n";
    }
    if (!playback_) {
        return !paused;
    }
    // A replay plays the recorded finger alone.
    events.clear();
    if (paused || replayEnded_) {
        return false;
    }
    if (!playback_->Next(session, dt)) {
        replayEnded_ = true;
        std::cout << "dronerun: the replay has ended (R plays it again, Escape pauses)\n";
        return false;
    }
    return true;
}

void PlayTools::Handed(const PointerEvent& event) {
    recorder_.Handed(event);
}

void PlayTools::AfterFrame(GameSession& session, float dt) {
    recorder_.Stepped(dt);
    if (!started_) {
        started_ = true;
        recorder_.AfterFirstFrame(session.world());
    }
    if (liveReload_) {
        liveReload_->AfterFrame(session);
    }
    if (observer_) {
        observer_->AfterFrame(session.world());
        TraceFrame line;
        observer_->Fill(session.world(), line);
        trace_.Write(line);
    }
}

bool PlayTools::Restart(std::unique_ptr<GameSession>& session, HapticDevice* hapticDevice) {
    if (!playback_) {
        recorder_.Restarted();
        return false;
    }
    std::unique_ptr<GameSession> fresh = playback_->MakeSession(play_.contentDir, hapticDevice);
    if (!fresh->Start(std::cerr)) {
        return false;
    }
    // The trace follows the new World from its first frame; the old observer's listeners die
    // with the old World.
    if (observer_) {
        observer_ = std::make_unique<PlayObserver>();
    }
    session = std::move(fresh);
    playback_->Rewind();
    replayEnded_ = false;
    return true;
}

std::filesystem::path PlayTools::SaveReplay(std::ostream& out) {
    if (!recorder_.begun() || recorder_.replay().entries.empty()) {
        out << "dronerun: no replay to write: "
            << (playback_ ? "this is a replay" : "nothing has been played yet") << '\n';
        return {};
    }
    std::string error;
    std::filesystem::path path = folder_.Save(recorder_.replay(), true, std::time(nullptr), error);
    if (path.empty()) {
        out << "dronerun: " << error << '\n';
    } else {
        out << "dronerun: replay saved to " << path.string() << '\n';
    }
    return path;
}

void PlayTools::Finish(std::ostream& out) {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (observer_) {
        std::string error;
        if (!trace_.Close(error)) {
            out << "dronerun: " << error << '\n';
        }
    }
    if (!recorder_.begun() || recorder_.replay().entries.empty()) {
        return;
    }
    std::string error;
    std::filesystem::path path = folder_.Save(recorder_.replay(), false, std::time(nullptr), error);
    if (path.empty()) {
        out << "dronerun: " << error << '\n';
    } else {
        out << "dronerun: this run's replay is " << path.string() << '\n';
    }
}

void PlayTools::Overlay(SceneCollector& collector, RenderFrame& frame, Vector2 screen) const {
    const float line = screen.y * 0.022f;
    if (playback_) {
        collector.AddScreenText(frame, replayEnded_ ? "REPLAY ENDED - R PLAYS IT AGAIN" : "REPLAY", line,
                                {screen.x * 0.03f, screen.y * 0.955f}, {screen.x * 0.97f, screen.y * 0.99f},
                                TextAlignment::MiddleLeft, Color(1.0f, 0.85f, 0.2f, 1.0f));
    }
    if (!liveReload_ || liveReload_->faults().empty()) {
        return;
    }
    // The faults over the top of the screen, on a dark band, as many as fit.
    const std::vector<std::string>& faults = liveReload_->faults();
    const size_t shown = std::min<size_t>(faults.size(), 12);
    const float height = line * 1.3f * static_cast<float>(shown + 2);
    collector.AddScreenRect(frame, {0.0f, screen.y - height}, screen, Color(0.1f, 0.0f, 0.0f, 0.85f));
    float top = screen.y - line * 0.3f;
    collector.AddScreenText(frame,
                            std::to_string(faults.size()) + " content fault(s): the last good content plays",
                            line, {screen.x * 0.03f, top - line * 1.3f}, {screen.x * 0.97f, top},
                            TextAlignment::MiddleLeft, Color(1.0f, 0.55f, 0.45f, 1.0f));
    for (size_t i = 0; i < shown; ++i) {
        top -= line * 1.3f;
        std::string text =
            i + 1 == shown && shown < faults.size()
                ? "... and " + std::to_string(faults.size() - shown + 1) + " more (see the terminal)"
                : faults[i];
        collector.AddScreenText(frame, text, line * 0.75f, {screen.x * 0.03f, top - line * 1.3f},
                                {screen.x * 0.97f, top}, TextAlignment::MiddleLeft, Color::white);
    }
}
