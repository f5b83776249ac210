/*
 * Surrounds a played game session with recording, replay playback, a frame-by-frame trace and live
 * content reload, according to the play options. BeforeStart opens the trace and begins the
 * recording, so it has to precede the first frame. In each frame BeforeFrame decides whether the
 * game steps, Handed passes pointer events to the recorder, and AfterFrame reports the finished
 * step to recorder, reloader and trace. Playback excludes both recording and live reload.
 * SaveReplay writes the recording on demand, Finish once at the end.
 */
#include "app/desktop/PlayTools.h"

#include "app/frame/SceneCollector.h"
#include "app/headless/ContentHash.h"
#include "app/headless/GameSession.h"
#include "core/Color.h"

#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

// The interface font's mean advance, as a share of its size, for wrapping overlay lines.
constexpr float GLYPH_ADVANCE = 0.62f;

// `text` cut into lines of at most `columns` characters, at a space or a slash where there is one.
std::vector<std::string> Wrap(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (text.size() - start > columns) {
        // The separator stays on the line it closes: "aaa bbb ccc" at 5 columns becomes "aaa ",
        // "bbb " and "ccc".
        size_t cut = text.find_last_of(" /", start + columns - 1);
        // With no separator after the line's first character, as in a long path segment, the cut
        // falls after exactly `columns` characters, so `start` moves forward on every pass.
        cut = cut == std::string::npos || cut <= start ? start + columns : cut + 1;
        lines.push_back(text.substr(start, cut - start));
        start = cut;
    }
    lines.push_back(text.substr(start));
    return lines;
}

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

// Returns false only when the trace file cannot be opened, and then no recording has begun either.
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
    // Polled ahead of the pause check, so edited content is picked up while the game is paused
    // too. A reload ends the recording because its earlier frames ran on other content.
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
    // Next is not called while paused, so the replay keeps its place. Once it has ended, the game
    // stands still until Restart clears replayEnded_.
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

// True means `session` now holds a new, started session. In live play the restart is only noted
// for the recorder and false leaves the session to the caller. A replay session that fails to
// start also gives false, with the old session, observer and replay position untouched.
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
    // Asks whether a recording was begun, not whether it is still running, so one cut short by a
    // reload can still be written.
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
    // The trace is closed before the recording is looked at, since a replay run records nothing
    // and returns early below.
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
    // Sizes are shares of the screen height, and y grows upwards, so the label at 0.955 to 0.99
    // sits at the top.
    const float line = screen.y * 0.022f;
    if (playback_) {
        collector.AddScreenText(frame, replayEnded_ ? "REPLAY ENDED - R PLAYS IT AGAIN" : "REPLAY", line,
                                {screen.x * 0.03f, screen.y * 0.955f}, {screen.x * 0.97f, screen.y * 0.99f},
                                TextAlignment::MiddleLeft, Color(1.0f, 0.85f, 0.2f, 1.0f));
    }
    if (!liveReload_ || liveReload_->faults().empty()) {
        return;
    }
    // The faults over the top of the screen on a dark band, each wrapped to the width, as many
    // lines as fit in the top half.
    const float size = line * 0.7f;
    const float step = size * 1.3f;
    const float left = screen.x * 0.03f;
    const float right = screen.x * 0.97f;
    // At 1920 by 1080, size is about 16.6 and the usable width 1804.8, which gives 175 columns.
    // The floor of 20 keeps lines readable in a very narrow window.
    const size_t columns = std::max<size_t>(20, static_cast<size_t>((right - left) / (size * GLYPH_ADVANCE)));
    const std::vector<std::string>& faults = liveReload_->faults();
    std::vector<std::string> lines;
    for (const std::string& fault : faults) {
        for (std::string& wrapped : Wrap(fault, columns)) {
            lines.push_back(std::move(wrapped));
        }
    }
    // The step scales with the height too, so this comes to 24 lines at any window size.
    const size_t room = static_cast<size_t>(screen.y * 0.5f / step);
    if (lines.size() > room) {
        // One line is given up for the closing note, so 30 wrapped lines become 23 and the note,
        // 24 in all.
        lines.resize(room - 1);
        lines.push_back("... more on the terminal");
    }
    // The two extra line heights hold the heading: 0.4 above it, 1.4 down to the first fault, and
    // 0.2 left below the last.
    const float height = step * static_cast<float>(lines.size()) + line * 2.0f;
    collector.AddScreenRect(frame, {0.0f, screen.y - height}, screen, Color(0.1f, 0.0f, 0.0f, 0.88f));
    float top = screen.y - line * 0.4f;
    collector.AddScreenText(
        frame, std::to_string(faults.size()) + " content fault(s); the last good content plays", line * 0.8f,
        {left, top - line}, {right, top}, TextAlignment::MiddleLeft, Color(1.0f, 0.55f, 0.45f, 1.0f));
    top -= line * 1.4f;
    for (const std::string& text : lines) {
        collector.AddScreenText(frame, text, size, {left, top - step}, {right, top},
                                TextAlignment::MiddleLeft, Color::white);
        top -= step;
    }
}
