#pragma once
// `dronerun shot`: plays the game headless with fixed frames up to the asked-for moment, then
// renders that frame off-screen at the logical size (--size) and writes it as a PNG. The run is
// seeded (with 1 unless the command line gives a seed), so the same command gives the same
// picture every time on the same machine. --at 0 shows the first frame. A shot keeps nothing:
// it plays on a store in memory, so it neither reads nor changes the player's saved progress.

#include "app/headless/Bot.h"
#include "app/headless/Replay.h"
#include "app/headless/SessionOptions.h"

#include <iosfwd>
#include <memory>
#include <string>

class FramePainter;
class GameSession;

struct ShotOptions : SessionOptions {
    // Seconds of play before the picture; 0 is the first frame.
    double at = 0.0;
    std::string outFile = "shot.png";
    // Empty means the default interface font.
    std::string fontPath;
    BotKind bot = BotKind::Auto;
    // A recorded run to draw a moment of instead: --at is then seconds into it.
    std::shared_ptr<const Replay> replay;
};

class ShotRunner {
public:
    // `painter` draws the picture (the GL renderer off-screen in the real program).
    ShotRunner(ShotOptions options, FramePainter& painter);

    // 0 when the picture was written; 1 when the scene, the renderer or the file failed, with
    // one line on `err`.
    int Run(std::ostream& out, std::ostream& err);

    // The number of fixed frames played before the picture: enough to reach `at`, at least one.
    static int FramesFor(double at, double dt);

    // Brings a started session to the moment `at` as `sim` plays it: the first frame builds the
    // level, then start is pressed through the UI and `bot` has the finger for the frames left.
    // Shared by the shot and the render benchmark, so both show the same moment.
    static void PlayTo(GameSession& session, double at, double dt, BotKind bot);

private:
    // A session brought to --at seconds into the replay; null with the reason on `err`.
    std::unique_ptr<GameSession> StartReplay(std::ostream& err) const;

    ShotOptions options_;
    FramePainter& painter_;
};
