/*
 * Brings a game to a chosen moment and writes that frame as a PNG. The session comes either from a
 * replay, stepped with its recorded times, or from a fresh seeded run on a store in memory, where
 * start is pressed and a bot plays. Both paths end in one started session that the painter reads,
 * and a failure on the way returns 1. The painter is held by reference and must outlive the
 * runner.
 */
#include "app/headless/ShotRunner.h"

#include "app/frame/FramePainter.h"
#include "app/headless/Bot.h"
#include "app/headless/GameSession.h"
#include "app/headless/ReplayPlayback.h"
#include "app/headless/SimRunner.h"

#include <cmath>
#include <ostream>

namespace {

constexpr uint32_t DEFAULT_SEED = 1;

} // namespace

ShotRunner::ShotRunner(ShotOptions options, FramePainter& painter)
    : options_(std::move(options)), painter_(painter) {}

// Rounds up to whole frames: 0.51 s at 1/60 s is 30.6, so 31. For 0 s the ceiling gives 0 and the
// lower bound makes it 1. dt must be above zero.
int ShotRunner::FramesFor(double at, double dt) {
    // A hair of slack so 0.5 s at 1/60 s is 30 frames, not 31 from rounding.
    return std::max(1, static_cast<int>(std::ceil(at / dt - 1e-6)));
}

void ShotRunner::PlayTo(GameSession& session, double at, double dt, BotKind botKind) {
    World& world = session.world();
    const int frames = FramesFor(at, dt);
    // This step is the first of the counted frames, which is why the loop below starts at 1: 30
    // frames are this one and 29 more.
    session.Step();
    Vector2 start;
    std::string startError;
    // A start button that cannot be pressed is no failure here: the reason is dropped and the
    // frames are played without the tap.
    if (SimRunner::FindStartButton(world, start, startError)) {
        world.Pointer().Down(start.x, start.y);
        world.Pointer().Up(start.x, start.y);
    }
    std::unique_ptr<Bot> bot = Bot::Make(botKind);
    for (int i = 1; i < frames; ++i) {
        if (bot) {
            bot->BeforeFrame(world);
        }
        session.Step();
    }
}

std::unique_ptr<GameSession> ShotRunner::StartReplay(std::ostream& err) const {
    ReplayPlayback playback(options_.replay);
    std::unique_ptr<GameSession> session = playback.StartSession(options_.contentDir, err);
    if (!session) {
        return nullptr;
    }
    // The frame that reaches the moment is the one drawn, the first at least.
    double played = 0.0;
    float dt = 0.0f;
    bool first = true;
    // For 0.5 s of 1/60 s frames the loop ends after 30, the small slack absorbing rounding in the
    // sum. A replay shorter than the asked moment ends when Next returns false, and its last frame
    // is drawn.
    while ((first || played + 1e-6 < options_.at) && playback.Next(*session, dt)) {
        session->Step(dt);
        played += dt;
        first = false;
    }
    return session;
}

int ShotRunner::Run(std::ostream& out, std::ostream& err) {
    std::unique_ptr<GameSession> started;
    if (options_.replay) {
        started = StartReplay(err);
    } else {
        WorldOptions options = GameSession::OptionsFor(options_);
        if (!options.seed) {
            options.seed = DEFAULT_SEED;
        }
        // Rendering a picture must not touch the player's progress, nor depend on it.
        options.savePath = ":memory:";
        started = std::make_unique<GameSession>(options, options_.level);
        if (!started->Start(err)) {
            return 1;
        }
        PlayTo(*started, options_.at, options_.dt, options_.bot);
    }
    if (!started) {
        return 1;
    }
    GameSession& session = *started;

    std::string error;
    RgbaImage image;
    if (!painter_.Paint(session.world(), image, error)) {
        err << "dronerun: cannot render: " << error << '\n';
        return 1;
    }
    const std::string& file = options_.outFile;
    if (!image.WritePng(file, error)) {
        err << "dronerun: " << error << '\n';
        return 1;
    }
    out << "dronerun: wrote " << file << " (" << image.width << "x" << image.height << ", frame "
        << session.world().time().frameCount << ")\n";
    return 0;
}
