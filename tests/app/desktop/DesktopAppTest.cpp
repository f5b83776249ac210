// The play loop on SDL's offscreen driver, driven by SDL events pushed into its queue as a
// window system would deliver them: the finger in logical pixels, touch seen once, pause and
// resume, restart, screenshots and the controller.

#include "app/desktop/DesktopFixture.h"
#include "app/frame/RgbaImage.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// `which` tells a real mouse, 0 here, from the mouse events SDL makes out of touches, which carry
// SDL_TOUCH_MOUSEID. SDL copies the event into its queue, so the local may go out of scope.
// Coordinates are window pixels counted from the top left.
void PushMouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Marks the left button as held, which makes the motion a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y counted from the top.
void PushFinger(Uint32 type, float x, float y, SDL_FingerID finger = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

// Only the key going down is sent, never its release, so each call stands for one fresh press.
void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

} // namespace

using DesktopAppTest = DesktopTest;

TEST_F(DesktopAppTest, MousePressAndDragReachTheGameInLogicalPixels) {
    OpenApp();
    // Window (270, 480) is the middle of the 540 x 960 window: logical (540, 960).
    PushMouseButton(true, 270, 480);
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    EXPECT_EQ(pointer().pressPosition, Vector2(540.0f, 960.0f));
    // A drag to the right and up: logical X doubles the window's, logical Y counts from the bottom.
    PushMouseMotion(370, 380);
    // The press was at 540, so any larger x means the motion has arrived. By the scale of 2 it
    // ends at x = 370 * 2 = 740 and y = (960 - 380) * 2 = 1160.
    ASSERT_TRUE(RunUntil([&] { return pointer().position.x > 540.0f; }));
    EXPECT_EQ(pointer().position, Vector2(740.0f, 1160.0f));
    PushMouseButton(false, 370, 380);
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    // The recorder notes only presses and releases, so the drag between them adds no record.
    ASSERT_EQ(recorder->records.size(), 2u);
    EXPECT_TRUE(recorder->records[0].down);
    EXPECT_FALSE(recorder->records[1].down);
    EXPECT_EQ(recorder->records[1].position, Vector2(740.0f, 1160.0f));
}

// The touch at (0.25, 0.75) is logical (0.25 * 1080, 0.25 * 1920) = (270, 480). The mouse event at
// window (135, 720) is the same point, so only the count of records shows whether it was taken
// twice.
TEST_F(DesktopAppTest, ATouchArrivesOnceThoughSdlAlsoReportsItAsAMouseClick) {
    OpenApp();
    PushFinger(SDL_FINGERDOWN, 0.25f, 0.75f);
    PushMouseButton(true, 135, 720, SDL_TOUCH_MOUSEID);
    // A second finger while the first is down is not the finger.
    PushFinger(SDL_FINGERDOWN, 0.9f, 0.1f, 2);
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    // One more frame with the finger held, so that a second press taken from the mouse event or
    // the other finger would be recorded before the release.
    app->RunFrame();
    PushFinger(SDL_FINGERUP, 0.25f, 0.75f);
    PushMouseButton(false, 135, 720, SDL_TOUCH_MOUSEID);
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    ASSERT_EQ(recorder->records.size(), 2u);
    EXPECT_EQ(recorder->records[0].position, Vector2(270.0f, 480.0f));
    EXPECT_FALSE(recorder->records[1].down);
}

TEST_F(DesktopAppTest, EscapePausesTimeAndInputAndASecondEscapeResumes) {
    OpenApp();
    app->RunFrame();
    PushKey(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return app->paused(); }));
    // The frame count is the measure of a stopped world: `RunFrame` still runs while paused, but
    // must not step the game.
    const int frozenFrame = world().time().frameCount;
    PushMouseMotion(100, 100);
    for (int i = 0; i < 5; ++i) {
        app->RunFrame();
    }
    EXPECT_EQ(world().time().frameCount, frozenFrame);
    EXPECT_TRUE(recorder->records.empty());

    PushKey(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return !app->paused(); }));
    app->RunFrame();
    EXPECT_GT(world().time().frameCount, frozenFrame);
}

// The press that ends the pause is used up by resuming. Its release arrives when the game is
// running again and must be dropped too, or the game would get an up without a down.
TEST_F(DesktopAppTest, AClickResumesWithoutReachingTheGame) {
    OpenApp();
    app->SetPaused(true);
    PushMouseButton(true, 270, 480);
    ASSERT_TRUE(RunUntil([&] { return !app->paused(); }));
    PushMouseButton(false, 270, 480);
    for (int i = 0; i < 3; ++i) {
        app->RunFrame();
    }
    EXPECT_TRUE(recorder->records.empty());
    EXPECT_FALSE(pointer().pressed);
}

TEST_F(DesktopAppTest, PausingLiftsAFingerThatWasDown) {
    OpenApp();
    PushMouseButton(true, 270, 480);
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    // No frame runs between pausing and resuming, so the lift has to come from the pause itself
    // and not from frames spent paused.
    app->SetPaused(true);
    app->SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    ASSERT_EQ(recorder->records.size(), 2u);
    EXPECT_FALSE(recorder->records[1].down);
    // The button coming up later belongs to no press.
    PushMouseButton(false, 270, 480);
    app->RunFrame();
    EXPECT_EQ(recorder->records.size(), 2u);
}

TEST_F(DesktopAppTest, RKeyPlaysTheSceneAgainFromItsStart) {
    // Starting the scene means `OpenApp` adds no touch area, so `recorder` stays null in this
    // test.
    OpenApp("offscreen", true, DRONERUN_SOURCE_DIR "/tests/app/fixtures/render");
    // Ten steps of 1/60 s are about 0.17 s, more than the 0.1 s allowed below, so a scene that
    // merely ran on would not pass.
    ASSERT_TRUE(RunUntil([&] { return world().time().frameCount >= 10; }));
    Ref<Entity> before = world().Find("Red");
    ASSERT_TRUE(before);
    PushKey(SDLK_r);
    // The reference turns false once its entity is destroyed. Waiting for that makes sure the
    // "Red" found next belongs to the new scene and is not the old one.
    ASSERT_TRUE(RunUntil([&] { return !before; }));
    EXPECT_NE(world().Find("Red"), nullptr);
    EXPECT_LT(world().time().sceneTime, 0.1f);
}

TEST_F(DesktopAppTest, EveryFrameIsTimedAndF3ShowsAndHidesTheGraph) {
    OpenApp("offscreen", true, DRONERUN_SOURCE_DIR "/tests/app/fixtures/render");
    for (int i = 0; i < 5; ++i) {
        app->RunFrame();
    }
    EXPECT_EQ(app->frameStats().frames(), 5u);
    EXPECT_GT(app->frameStats().Summarise().p50, 0.0);
    EXPECT_FALSE(app->frameGraphShown());
    PushKey(SDLK_F3);
    app->RunFrame();
    EXPECT_TRUE(app->frameGraphShown());
    PushKey(SDLK_F3);
    app->RunFrame();
    EXPECT_FALSE(app->frameGraphShown());
    // The 5 frames from before plus one for each key press: frames are counted whether or not the
    // graph is shown.
    EXPECT_EQ(app->frameStats().frames(), 7u);
}

TEST_F(DesktopAppTest, F12WritesTheGameAtItsLogicalSizeIntoThePicturesFolder) {
    std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("pictures-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Set before the screenshot so that the picture lands in the test's own folder, and unset
    // before the first assertion on the result, so a failure does not leave it set.
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    OpenApp("offscreen", true, DRONERUN_SOURCE_DIR "/tests/app/fixtures/render");
    app->RunFrame();
    // Paused on purpose: the overlay is then on screen, and the picture has to leave it out.
    app->SetPaused(true);
    std::filesystem::path shot = app->TakeScreenshot();
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.parent_path(), folder);
    EXPECT_TRUE(shot.filename().string().starts_with("dronerun-"));
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(RgbaImage::ReadPng(shot, image, error)) << error;
    // The window is only 540 x 960, so this size shows that the picture is not a copy of the
    // window.
    EXPECT_EQ(image.width, 1080);
    EXPECT_EQ(image.height, 1920);
    // No pause overlay in the picture: the sky above the scene, below the interface's top bar
    // (70 units of the fixture's 480-unit layout), is not darkened by the shade.
    EXPECT_GT(image.ColorAt(image.width / 2, 360).b, 0.6f);
    std::filesystem::remove_all(folder);
}

TEST_F(DesktopAppTest, TheControllerStickDragsAndHapticPulsesBecomeRumbles) {
    OpenApp();
    // A stick pushed fully to the right acts as a finger that goes down in the middle of the
    // screen and then moves right. Letting it go to 0 lifts that finger.
    app->controller().SetStick(1.0f);
    ASSERT_TRUE(RunUntil([&] { return pointer().pressed; }));
    EXPECT_EQ(pointer().pressPosition, Vector2(540.0f, 960.0f));
    ASSERT_TRUE(RunUntil([&] { return pointer().position.x > 700.0f; }));
    // A mouse press while the stick holds the finger is not a second finger.
    PushMouseButton(true, 10, 10);
    app->RunFrame();
    app->controller().SetStick(0.0f);
    ASSERT_TRUE(RunUntil([&] { return !pointer().pressed; }));
    // One press and one release, both from the stick; the mouse press at (10, 10) would have made
    // a third record.
    EXPECT_EQ(recorder->records.size(), 2u);

    world().haptics().Heavy();
    EXPECT_EQ(app->rumble().pulseCount(), 1);
}

// A window on a save another running game holds plays on in memory and says so across the top
// for a few seconds; a save in memory by choice says nothing.
TEST(DesktopAppSaveTest, ASaveHeldByAnotherGameIsShownInTheWindow) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dronerun-desktop-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string save = (folder / "save.db").string();
    // The child writes one byte to this pipe once it has opened the save, and the parent blocks on
    // reading it. Without that wait the app could open the save first and there would be no
    // holder.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child keeps the store open in `pause` until it is killed. `_exit` keeps it from ever
    // running on into the parent's test code or exit handlers.
    if (holder == 0) {
        KeyValueStore store(save);
        (void)!write(ready[1], "y", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);

    for (const std::string& path : {save, std::string(":memory:")}) {
        SCOPED_TRACE(path);
        WorldOptions worldOptions = DesktopWorldOptions();
        worldOptions.savePath = path;
        auto session = std::make_unique<GameSession>(worldOptions);
        DesktopApp::Options options;
        options.windowSize = Vector2(540.0f, 960.0f);
        options.audio = false;
        options.startScene = false;
        options.videoDriver = "offscreen";
        DesktopApp app(std::move(session), options);
        std::string reason;
        std::ostringstream err;
        ASSERT_EQ(app.Open(err, reason), DesktopApp::OpenResult::Opened) << reason << err.str();
        // Large steps keep the loop short: 33 frames of 0.25 s are 8.25 s, just past the 8 s the
        // notice stays.
        app.SetFixedFrameTime(0.25f);
        const bool held = path == save;
        EXPECT_EQ(app.saveNotice().empty(), !held) << app.saveNotice();
        EXPECT_EQ(app.showingSaveNotice(), held);
        for (int frame = 0; frame < 33; ++frame) {
            app.RunFrame();
        }
        EXPECT_FALSE(app.showingSaveNotice()) << "the band goes after 8 s";
        // Holds for both paths: the held save falls back to memory, and the other was in memory
        // from the start.
        EXPECT_FALSE(app.session().world().store().persistent());
    }
    // The holder waits in `pause` and would not end by itself. It is reaped before the folder is
    // removed, so nothing has the save open any more.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    std::filesystem::remove_all(folder);
}
