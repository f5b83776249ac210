// The finger through a real window system: an X server of the test's own (Xvfb, on a display
// number it picks itself), a real SDL window on it, and xdotool pressing, dragging and lifting
// the mouse inside that window. The World must receive the press and the drag in logical
// pixels, with or without letterbox bars. Skipped where Xvfb or xdotool is not installed.

#include "app/desktop/DesktopFixture.h"
#include "app/headless/SimRunner.h"
#include "game/PlayerController.h"
#include "template/LevelManager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server for the length of a test, on a display number no other server holds. Servers
// started at the same moment by parallel tests may pick the same free number; the loser exits,
// and this tries the next number.
class Xvfb {
public:
    Xvfb() {
        const int base = 200 + static_cast<int>(getpid() % 500);
        for (int attempt = 0; attempt < 40 && display_.empty(); ++attempt) {
            Start(base + attempt);
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            close(pipe_);
        }
    }
    const std::string& display() const { return display_; }

private:
    void Start(int number) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string display = ":" + std::to_string(number);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections; a server that
        // cannot have the number exits, which closes the pipe unwritten.
        pollfd ready{fds[0], POLLIN, 0};
        char text[16] = {};
        if (pid > 0 && poll(&ready, 1, 20000) == 1 && read(fds[0], text, sizeof text - 1) > 0) {
            pid_ = pid;
            display_ = ":" + std::to_string(number);
            // The server writes the number and the newline apart; a pipe closed in between kills it.
            pipe_ = fds[0];
            return;
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(fds[0]);
    }

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string display_;
};

class XServerInputTest : public DesktopTest {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) {
            GTEST_SKIP() << "needs Xvfb and xdotool (Debian: xvfb, xdotool)";
        }
        server_ = std::make_unique<Xvfb>();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        // CTest runs the app tests on the offscreen driver; this one wants the X server.
        unsetenv("SDL_VIDEODRIVER");
        OpenApp("", startScene_);
        ASSERT_STREQ(SdlWindow::driver(), "x11");
        // Let the window be mapped before the pointer goes to it.
        for (int i = 0; i < 10; ++i) {
            app->RunFrame();
        }
        // The game's window is the only one on this server.
        FILE* search = popen("xdotool search --onlyvisible --name '^dronerun$' 2>/dev/null", "r");
        ASSERT_NE(search, nullptr);
        char line[64] = {};
        if (std::fgets(line, sizeof line, search) != nullptr) {
            window_ = std::string(line).substr(0, std::string(line).find('\n'));
        }
        pclose(search);
        ASSERT_FALSE(window_.empty()) << "xdotool finds no dronerun window";
    }
    void TearDown() override {
        app.reset();
        server_.reset();
    }

    // Runs xdotool on the test's X server; positions are relative to the game window.
    void XDo(const std::string& actions) {
        std::string command = "xdotool " + actions + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string MoveTo(int x, int y) {
        return "mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y);
    }

    std::unique_ptr<Xvfb> server_;
    std::string window_;
    // True: the window plays the real game scene instead of a bare touch area.
    bool startScene_ = false;
};

// The game itself in the window: the player presses start and drags.
class XServerGameTest : public XServerInputTest {
protected:
    XServerGameTest() { startScene_ = true; }

    static TamberTemplate::LevelManager* Levels() { return TamberTemplate::LevelManager::instance.Get(); }

    // A logical point (origin lower-left, 1080 x 1920) in the 540 x 960 window's pixels.
    static std::string At(Vector2 logical) {
        return std::to_string(static_cast<int>(logical.x * 0.5f)) + " " +
               std::to_string(static_cast<int>((1920.0f - logical.y) * 0.5f));
    }
};

} // namespace

TEST_F(XServerInputTest, PressAndDragReachTheWorldInLogicalPixels) {
    XDo(MoveTo(270, 480) + " mousedown 1");
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    EXPECT_EQ(pointer().pressPosition, Vector2(540.0f, 960.0f));

    XDo(MoveTo(400, 300));
    ASSERT_TRUE(RunUntil([&] { return pointer().position.x >= 800.0f; }));
    EXPECT_EQ(pointer().position, Vector2(800.0f, 1320.0f));

    XDo("mouseup 1");
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    ASSERT_EQ(recorder->records.size(), 2u);
    EXPECT_EQ(recorder->records[0].position, Vector2(540.0f, 960.0f));
    EXPECT_EQ(recorder->records[1].position, Vector2(800.0f, 1320.0f));
}

TEST_F(XServerInputTest, AWiderWindowGetsBarsAndKeepsTheMapping) {
    app->window().SetSize({800.0f, 960.0f});
    ASSERT_TRUE(RunUntil([&] { return app->letterbox().windowSize() == Vector2(800.0f, 960.0f); }));
    // The picture is 540 wide in the middle: bars of 130 on both sides.
    XDo(MoveTo(60, 480) + " click 1");
    XDo(MoveTo(400, 480) + " mousedown 1");
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    EXPECT_EQ(pointer().pressPosition, Vector2(540.0f, 960.0f));
    XDo(MoveTo(140, 960 - 10));
    ASSERT_TRUE(RunUntil([&] { return pointer().position.x <= 20.0f; }));
    EXPECT_EQ(pointer().position, Vector2(20.0f, 20.0f));
    XDo("mouseup 1");
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    // The click on the bar pressed nothing.
    EXPECT_EQ(recorder->records.size(), 2u);
}

TEST_F(XServerGameTest, StartButtonAndADragSteerTheCraft) {
    ASSERT_TRUE(RunUntil([&] { return Levels() != nullptr && Levels()->player; }));
    Vector2 start;
    std::string error;
    ASSERT_TRUE(SimRunner::FindStartButton(world(), start, error)) << error;
    XDo("mousemove --window " + window_ + " " + At(start) + " click 1");
    ASSERT_TRUE(RunUntil([&] { return PlayerController::Of(Levels())->canMove; }))
        << "the start button started the run";

    PlayerController& runner = *PlayerController::Of(Levels());
    EXPECT_EQ(runner.currentRoadX, 0.0f);
    XDo("mousemove --window " + window_ + " 200 700 mousedown 1");
    XDo("mousemove --window " + window_ + " 320 700");
    // A sixth of the screen to the right asks for 7/6 units to the right; the body follows.
    ASSERT_TRUE(RunUntil([&] { return runner.currentRoadX > 0.5f; })) << "inputRoadX " << runner.inputRoadX;
    EXPECT_GT(runner.inputRoadX, 0.9f);
    XDo("mouseup 1");
}
