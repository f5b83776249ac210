/*
 * Plays a run without drawing it and reports a summary and a list of faults. Play opens the script
 * and trace, starts a session from a replay or from the options, and sends each frame through one
 * lambda that steps, observes and traces. The first frame builds the level, after which a live run
 * presses start through the UI and goes on until its outcome has settled or time is up. Results
 * come from the observer, the game's singletons and the store; Run prints them and picks the exit
 * code. The order of the locals in Play matters, since the session must go before the objects it
 * points at.
 */
#include "app/headless/SimRunner.h"

#include "app/headless/Bot.h"
#include "app/headless/GameSession.h"
#include "app/headless/InputScript.h"
#include "app/headless/PlayObserver.h"
#include "app/headless/PulseCounter.h"
#include "app/headless/ReplayPlayback.h"
#include "app/headless/Trace.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "template/DataManager.h"
#include "template/GameManager.h"
#include "template/LevelManager.h"
#include "template/MainPanel.h"
#include "template/UIManager.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

using namespace TamberTemplate;

namespace {

// While it lives, errors the game logs are kept as content faults and warnings are passed on
// to `err`; info lines stay quiet, as stdout carries the summary.
class FaultLog {
public:
    // The sink captures this object's address, which is why the class cannot be copied and why the
    // destructor has to put the previous sink back.
    explicit FaultLog(std::ostream& err) : err_(err) {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
            // The message is only a view, so it is copied into a string to outlast the call.
            if (level == LogLevel::Error) {
                faults_.emplace_back(message);
            } else if (level == LogLevel::Warning) {
                err_ << "dronerun: warning: " << message << '\n';
            }
        });
    }
    ~FaultLog() { Log::SetSink(std::move(previous_)); }
    FaultLog(const FaultLog&) = delete;
    FaultLog& operator=(const FaultLog&) = delete;

    size_t count() const { return faults_.size(); }
    // Empties the list as it goes, so it can be called after the first frame and again at the end
    // without reporting a fault twice.
    void MoveTo(std::vector<std::string>& faults) {
        for (std::string& fault : faults_) {
            faults.push_back(std::move(fault));
        }
        faults_.clear();
    }

private:
    std::ostream& err_;
    Log::Sink previous_;
    std::vector<std::string> faults_;
};

// Warnings go nowhere when nobody asked for them (Play without Run).
class NullBuffer : public std::streambuf {
protected:
    // With no buffer set, each character lands here. Returning it means success, as only EOF
    // signals failure, so the stream stays usable.
    int overflow(int c) override { return c; }
};

} // namespace

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {}

// Finds where to tap and proves that the tap would arrive. On false, `error` says which step
// failed; `centre` may already have been set by then.
bool SimRunner::FindStartButton(World& world, Vector2& centre, std::string& error) {
    UIManager* ui = UIManager::instance.Get();
    if (ui == nullptr) {
        error = "there is no UIManager, so there is no start screen to press start on";
        return false;
    }
    MainPanel* panel = ui->mainPanel.Get();
    if (panel == nullptr || !panel->entity().activeInHierarchy()) {
        error = "the UIManager's start screen (mainPanel) is not showing";
        return false;
    }
    Button* button = nullptr;
    for (Button* candidate : panel->entity().GetComponentsInChildren<Button>()) {
        // The first interactable button below the panel is taken as the start button, so their
        // order in the hierarchy matters.
        if (candidate->IsInteractable()) {
            button = candidate;
            break;
        }
    }
    if (button == nullptr) {
        error = "the start screen \"" + panel->name() + "\" has no active, interactable button";
        return false;
    }
    RectTransform* rect = button->GetComponent<RectTransform>();
    if (rect == nullptr) {
        error = "the start button \"" + button->name() + "\" has no RectTransform";
        return false;
    }
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // The midpoint of a diagonal: corners at (100, 200) and (300, 260) give (200, 230).
    centre = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    Graphic* hit = world.System<EventSystem>().Raycast(world, centre);
    // The topmost hit may be a label or icon inside the button, so the Button above it is
    // compared, not the graphic itself. Something lying over the button is reported here instead
    // of swallowing the tap unnoticed.
    if (hit == nullptr || hit->GetComponentInParent<Button>() != button) {
        error = "a tap on the start button \"" + button->name() + "\" at (" + std::to_string(centre.x) +
                ", " + std::to_string(centre.y) + ") would reach " +
                (hit == nullptr ? std::string("nothing") : "\"" + hit->name() + "\"") + " instead";
        return false;
    }
    return true;
}

bool SimRunner::Play(SimSummary& summary, std::vector<std::string>& faults) {
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    return Play(summary, faults, quiet);
}

// False means the run could not be set up or started, with the reason in `faults` unless the save
// is in use. True can still come with faults, logged during play or from closing the trace.
bool SimRunner::Play(SimSummary& summary, std::vector<std::string>& faults, std::ostream& warnings) {
    const auto wallStart = std::chrono::steady_clock::now();
    summary = SimSummary();
    saveInUse_ = false;

    // Script and trace come before the session, so a bad file ends the call before a World is
    // built.
    InputScript script;
    if (options_.inputFile && !InputScript::Load(*options_.inputFile, script, faults)) {
        return false;
    }
    Trace trace;
    std::string error;
    if (options_.traceFile && !trace.Open(*options_.traceFile, error)) {
        faults.push_back(error);
        return false;
    }

    // The observer outlives the session: the game's events hold listeners that point at it.
    PlayObserver observer;
    // The motor outlives the session too; a sim reports no pulses, so none are kept.
    PulseCounter motor;
    // Installed before a session exists, so errors logged while the scene loads are caught.
    // Declared before `started`, it is also still the sink when the session is destroyed on
    // return.
    FaultLog log(warnings);
    std::ostringstream startError;
    std::optional<ReplayPlayback> playback;
    std::unique_ptr<GameSession> started;
    if (options_.replay) {
        playback.emplace(options_.replay);
        started = playback->StartSession(options_.contentDir, startError, &motor);
    } else {
        started = std::make_unique<GameSession>(options_, &motor);
        started->world().SetDrawn(false);
        // Nor does anything play its sounds.
        started->world().content().SetSoundsReadWhenPlayed(true);
        // The store has said so in one line; a run must not play on another game's save.
        if (started->world().store().inUse()) {
            // No fault is added, as the message is already out; Run turns this flag into exit code
            // 2.
            saveInUse_ = true;
            return false;
        }
        if (!started->Start(startError)) {
            // Leaves null, as a failed StartSession does, so both ways of starting share the
            // failure branch below.
            started.reset();
        }
    }
    if (!started) {
        log.MoveTo(faults);
        std::string line = startError.str();
        // Run puts this prefix, 10 characters long, before each fault, and ends the line itself.
        // Both are taken off here so they are not printed twice.
        if (line.starts_with("dronerun: ")) {
            line.erase(0, 10);
        }
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        faults.push_back(line);
        return false;
    }
    GameSession& session = *started;
    World& world = session.world();
    // Nothing draws a sim's world (a replay's session too, before its first frame builds the level).
    world.SetDrawn(false);
    const double dt = options_.dt;
    const double limit = options_.seconds;
    std::unique_ptr<Bot> bot = Bot::Make(options_.bot, options_.handicap);
    double clock = 0.0;
    int frame = 0;
    double nextProgress = PROGRESS_SECONDS;
    // Kept from frame to frame, so a steady frame's line allocates nothing.
    TraceFrame line;
    line.events.reserve(PlayObserver::EVENTS_RESERVED);

    // Plays one frame, recorded or live. Observer, trace, listener and progress come after the
    // step, so they see the finished frame.
    auto stepFrame = [&]() {
        if (playback) {
            float step = 0.0f;
            if (!playback->Next(session, step)) {
                // Only restarts were left after the last frame.
                return;
            }
            session.Step(step);
            ++frame;
            clock += step;
        } else {
            // The clock still holds the time before this frame, 0 for the first, so script input
            // due by then is in the queue when the step runs.
            script.Feed(clock, world.Pointer());
            if (bot) {
                bot->BeforeFrame(world);
            }
            session.Step();
            ++frame;
            // Multiplied rather than summed, so rounding errors do not pile up over a long run.
            // Recorded steps can differ in length, so a replay has to add them.
            clock = frame * dt;
        }
        observer.AfterFrame(world);
        if (trace.isOpen()) {
            observer.Fill(world, line);
            trace.Write(line);
        }
        if (frameListener_) {
            frameListener_(frame);
        }
        // Half a frame of slack lets a report come on the nearest frame when rounding leaves the
        // clock just short of the mark.
        if (progress_ != nullptr && clock >= nextProgress - dt * 0.5) {
            ReportProgress(clock, frame);
            nextProgress += PROGRESS_SECONDS;
        }
    };

    // The first frame builds the level; a fault there means the level is not the one asked for.
    stepFrame();
    if (log.count() > 0) {
        log.MoveTo(faults);
        return false;
    }
    GameManager* game = GameManager::instance.Get();
    if (game == nullptr || !LevelManager::instance) {
        faults.push_back(std::string("the game scene has no ") +
                         (game == nullptr ? "GameManager" : "LevelManager"));
        return false;
    }
    summary.level = game->level;
    summary.levelIndex = LevelManager::LevelIndex(game->level, game->levelCount, game->levelLoopFrom);
    // Read after the first frame but before start is pressed, so it leaves out whatever a live run
    // earns.
    summary.moneyBefore = game->money;

    if (playback) {
        // Each call uses up at least one entry, so the loop ends. The time limit, the script and
        // the bot play no part in a replay.
        while (!playback->done()) {
            stepFrame();
        }
    } else if (!options_.noStart) {
        Vector2 centre;
        if (!FindStartButton(world, centre, error)) {
            faults.push_back("cannot press start: " + error);
            return false;
        }
        // Both halves of the tap are queued ahead of the next step, so the first frame of the loop
        // below is the one that handles it.
        world.Pointer().Down(centre.x, centre.y);
        world.Pointer().Up(centre.x, centre.y);
    }

    // Stops at the frame nearest the limit. For 1 s at 1/60 s, after 59 frames 0.983 + 0.008 is
    // still below 1, and after 60 it is not. The frame already played counts, so a limit of 0
    // still gives one.
    while (!playback && clock + dt * 0.5 < limit) {
        // Coins in flight still pay out after the outcome is known; stopping earlier would leave
        // them out of moneyAfter.
        if (observer.outcome() && !observer.CoinsInFlight()) {
            break;
        }
        stepFrame();
    }

    // Reports where the run ended, unless the last frame has just been reported.
    if (progress_ != nullptr && frame != lastReported_) {
        ReportProgress(clock, frame);
    }
    // Without an outcome, as when time runs out, the summary keeps its default.
    if (observer.outcome()) {
        summary.outcome = *observer.outcome() ? "success" : "fail";
    }
    summary.reward = observer.reward();
    summary.multiplier = observer.multiplier();
    summary.doorsPassed = observer.doorsPassed();
    summary.wallsBurst = observer.wallsBurst();
    if (PlayerController* player = PlayerController::Of(LevelManager::instance.Get())) {
        summary.droneLevel = player->currentVehicle;
        summary.weaponLevel = player->currentWeapon;
    }
    // Looked up again instead of reusing `game`, because a replay may have restarted the scene
    // since.
    if (GameManager* end = GameManager::instance.Get()) {
        summary.moneyAfter = end->money;
    }
    // Taken from the store, not from the manager, so it shows what was really saved. The key falls
    // back to "level" without a DataManager, and the value to 1.
    summary.savedLevel =
        world.store().GetInt(DataManager::instance ? DataManager::instance->LEVEL_DATA : "level", 1);
    summary.frames = frame;
    summary.simSeconds = clock;
    // Picks up errors logged since the first-frame check. They do not make the result false, but
    // Run returns 1 for them.
    log.MoveTo(faults);
    if (!trace.Close(error)) {
        faults.push_back(error);
    }
    // Covers loading and play but not the destruction of the World, which comes later.
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Taking the World apart runs every entity's OnDestroy, which may still write to a save
    // file (a coin in flight pays its unit); in memory that is lost with the process anyway.
    if (processEndsAfter_ && !playback && options_.savePath == ":memory:") {
        // Reachable from here to the end, so leak checkers do not count it.
        [[maybe_unused]] static GameSession* volatile leftStanding = nullptr;
        // Giving up ownership keeps the session's destructor from running. The observer and motor
        // it points at still go at return, so nothing may use the session after this.
        leftStanding = started.release();
    }
    return true;
}

// Callers check that progress_ is set. The time is rounded to whole seconds, so 9.99 prints as 10.
void SimRunner::ReportProgress(double clock, int frame) {
    *progress_ << "dronerun: " << std::lround(clock) << " s of game time played (" << frame << " frames)\n";
    lastReported_ = frame;
}

// Returns 0 for a run without faults, 1 for a failed run or one with faults, and 2 when the save
// is in use. A run that was played prints its summary even when faults follow, so a trace that
// fails to close gives both the JSON and a 1.
int SimRunner::Run(std::ostream& out, std::ostream& err) {
    SimSummary summary;
    std::vector<std::string> faults;
    bool played = Play(summary, faults, err);
    if (played) {
        out << SummaryJson(summary, options_.json) << '\n';
    }
    for (const std::string& fault : faults) {
        err << "dronerun: " << Log::Printable(fault) << '\n';
    }
    if (saveInUse_) {
        return 2;
    }
    return played && faults.empty() ? 0 : 1;
}

std::string SimRunner::SummaryJson(const SimSummary& s, bool oneLine) {
    // The ordered type keeps keys as inserted; the plain one would sort them by name. The sequence
    // below is therefore the order in the output.
    nlohmann::ordered_json json;
    json["level"] = s.level;
    json["levelIndex"] = s.levelIndex;
    json["outcome"] = s.outcome;
    json["reward"] = s.reward;
    json["multiplier"] = s.multiplier;
    json["droneLevel"] = s.droneLevel;
    json["weaponLevel"] = s.weaponLevel;
    json["moneyBefore"] = s.moneyBefore;
    json["moneyAfter"] = s.moneyAfter;
    json["savedLevel"] = s.savedLevel;
    json["doorsPassed"] = s.doorsPassed;
    json["wallsBurst"] = s.wallsBurst;
    json["simSeconds"] = s.simSeconds;
    json["frames"] = s.frames;
    json["wallSeconds"] = s.wallSeconds;
    // dump() puts everything on one line, dump(2) spreads it out with an indent of two.
    return oneLine ? json.dump() : json.dump(2);
}
