// The designer's tools in the window's loop: a run played with a scripted pointer at uneven
// frame times, restarted once, is recorded as it is handed to the World, and its replay gives
// the very same trace in `sim --replay` and shown again in the window, whatever the player does
// meanwhile; F9 keeps a copy.

#include "app/desktop/PlayTools.h"

#include "app/desktop/DesktopFixture.h"
#include "app/headless/SimRunner.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uneven frame times, as a busy desktop gives them (the 0.15 s one is clamped by the World).
constexpr float FRAME_TIMES[] = {1.0f / 60.0f, 1.0f / 144.0f, 0.021f, 1.0f / 30.0f, 0.0087f, 0.15f, 0.0166f};

struct PlayToolsTest : DesktopTest {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("dronerun-playtools-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }

    PlayOptions Play() const {
        PlayOptions play;
        play.contentDir = DRONERUN_CONTENT_DIR;
        play.savePath = ":memory:";
        play.level = 2;
        play.seed = 99u;
        play.size = {1080, 1920};
        play.replayDir = (dir / "replays").string();
        return play;
    }

    // A window whose loop carries the tools for `play`.
    void OpenWith(const PlayOptions& play) {
        auto tools = std::make_unique<PlayTools>(play);
        std::unique_ptr<GameSession> session = tools->MakeSession(nullptr);
        DesktopApp::Options options;
        // A small window: what is drawn plays no part here, and software drawing is slow.
        options.windowSize = Vector2(1080.0f / SCALE, 1920.0f / SCALE);
        options.audio = false;
        options.videoDriver = "offscreen";
        app = std::make_unique<DesktopApp>(std::move(session), options);
        app->SetTools(std::move(tools));
        std::string reason;
        std::ostringstream err;
        ASSERT_EQ(app->Open(err, reason), DesktopApp::OpenResult::Opened) << reason << err.str();
    }

    void Frame(int i) {
        app->SetFixedFrameTime(FRAME_TIMES[static_cast<size_t>(i) % std::size(FRAME_TIMES)]);
        ASSERT_TRUE(app->RunFrame());
    }

    static constexpr float SCALE = 8.0f;
    fs::path dir;
};

} // namespace

TEST_F(PlayToolsTest, AWindowRunReplaysFrameForFrameInSimAndInTheWindow) {
    PlayOptions play = Play();
    play.traceFile = (dir / "window.jsonl").string();
    OpenWith(play);
    int i = 0;
    Frame(i++);
    // The start button, in window pixels (the window shows the logical screen at 1/SCALE).
    Vector2 start;
    std::string error;
    ASSERT_TRUE(SimRunner::FindStartButton(world(), start, error)) << error;
    const int sx = static_cast<int>(start.x / SCALE);
    const int sy = static_cast<int>((1920.0f - start.y) / SCALE);
    const int x0 = static_cast<int>(540.0f / SCALE);
    const int y0 = static_cast<int>(1300.0f / SCALE);
    auto tapStart = [&] {
        PushMouse(SDL_MOUSEBUTTONDOWN, sx, sy);
        Frame(i++);
        PushMouse(SDL_MOUSEBUTTONUP, sx, sy);
        for (int k = 0; k < 40; ++k) {
            Frame(i++);
        }
    };
    // A drag that weaves left and right for a while.
    auto weave = [&](int frames) {
        PushMouse(SDL_MOUSEBUTTONDOWN, x0, y0);
        for (int k = 0; k < frames; ++k) {
            PushMouse(SDL_MOUSEMOTION, x0 + static_cast<int>(30.0 * std::sin(k * 0.07)), y0);
            Frame(i++);
        }
        PushMouse(SDL_MOUSEBUTTONUP, x0, y0);
        Frame(i++);
    };
    tapStart();
    weave(120);
    // Restarted mid-run with the finger down, then played on past the first doors.
    PushMouse(SDL_MOUSEBUTTONDOWN, x0, y0);
    Frame(i++);
    PushKey(SDLK_r);
    Frame(i++);
    tapStart();
    weave(400);
    PushKey(SDLK_F9);
    Frame(i++);
    app->tools()->Finish(std::cout);
    const ReplayRecorder& recorder = app->tools()->recorder();
    ASSERT_GT(recorder.replay().entries.size(), 600u);
    EXPECT_EQ(recorder.replay().playedLevel, 2);
    app.reset();

    std::vector<fs::path> runs = ReplayFolder(dir / "replays").Runs();
    ASSERT_EQ(runs.size(), 1u);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir / "replays")) {
        if (entry.path().filename().string().starts_with("f9-")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u);

    const std::string window = ReadAll(dir / "window.jsonl");
    ASSERT_FALSE(window.empty());
    // The second play, after the restart, passed doors.
    EXPECT_NE(window.find("\"door\""), std::string::npos);

    auto replay = std::make_shared<Replay>();
    std::string note;
    ASSERT_TRUE(ReplayPlayback::Open(runs[0].string(), DRONERUN_CONTENT_DIR, *replay, error, note)) << error;
    EXPECT_EQ(note, "");
    SimOptions sim;
    sim.contentDir = DRONERUN_CONTENT_DIR;
    sim.replay = replay;
    sim.traceFile = (dir / "sim.jsonl").string();
    std::ostringstream out, err;
    ASSERT_EQ(SimRunner(sim).Run(out, err), 0) << err.str();
    EXPECT_EQ(ReadAll(dir / "sim.jsonl"), window);

    // Shown in the window, the replay ignores the player's finger and gives the same trace.
    PlayOptions show = Play();
    show.replay = replay;
    show.traceFile = (dir / "shown.jsonl").string();
    OpenWith(show);
    for (int k = 0; k < 720; ++k) {
        if (k % 50 == 0) {
            PushMouse(SDL_MOUSEBUTTONDOWN, 10, 30);
        } else if (k % 50 == 25) {
            PushMouse(SDL_MOUSEBUTTONUP, 10, 30);
        }
        Frame(i++);
    }
    app->tools()->Finish(std::cout);
    EXPECT_EQ(ReadAll(dir / "shown.jsonl"), window);
    // Playback records nothing of its own.
    EXPECT_EQ(ReplayFolder(dir / "replays").Runs().size(), 1u);
}
