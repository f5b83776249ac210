// Replay files handed to the program: a good one plays (with a note when the content differs),
// and a damaged, truncated, newer-format, missing-level, missing or foreign file gets one line
// and exit code 2 from every command that takes --replay, never a crash.

#include "app/cli/DronerunProcess.h"
#include "app/headless/ContentHash.h"
#include "app/headless/GameSession.h"
#include "app/headless/ReplayRecorder.h"
#include "app/headless/SimRunner.h"
#include "platform/World.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Ran = ProcessResult;

// An empty file gives an empty string, and binary mode keeps the bytes exactly as they are on
// disk.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before a child process opens the file.
    std::ofstream(file, std::ios::binary) << text;
}

struct ReplayFileTest : testing::Test {
    // Plays 240 frames in this process while the recorder notes each step and event, and keeps the
    // written file as text in `good`. The tests build their variants by editing that text. A
    // failed assertion here ends the set-up and the test body does not run.
    void SetUp() override {
        // The process id keeps tests that run at the same time in separate processes out of each
        // other's folder. A folder left by an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("dronerun-replayfile-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A short run of level 2: start pressed, a few seconds of flight.
        SessionOptions options;
        options.contentDir = DRONERUN_CONTENT_DIR;
        options.savePath = ":memory:";
        options.level = 2;
        options.seed = 3u;
        GameSession session(options);
        ReplayRecorder recorder;
        recorder.Begin(session.world(), options, ContentHash::Of(DRONERUN_CONTENT_DIR));
        std::ostringstream err;
        ASSERT_TRUE(session.Start(err)) << err.str();
        for (int frame = 0; frame < 240; ++frame) {
            // Frame 0 has been stepped by now, so the start button is looked up in a world that
            // has already run once.
            if (frame == 1) {
                Vector2 start;
                std::string error;
                ASSERT_TRUE(SimRunner::FindStartButton(session.world(), start, error)) << error;
                // Down and up both go in before the same step. Each event goes to the world and to
                // the recorder alike, otherwise the replay would lack the tap the session saw.
                for (PointerEventType type : {PointerEventType::Down, PointerEventType::Up}) {
                    PointerEvent event{type, start};
                    session.world().Pointer().Push(event);
                    recorder.Handed(event);
                }
            }
            // Uneven steps: frames 0, 3, 6 and so on take 0.02 s, the others 1/60 s. That makes 80
            // * 0.02 + 160 / 60, about 4.3 s of play.
            const float dt = frame % 3 == 0 ? 0.02f : 1.0f / 60.0f;
            session.Step(dt);
            recorder.Stepped(dt);
            recorder.AfterFirstFrame(session.world());
        }
        std::string error;
        ASSERT_TRUE(recorder.replay().Write(dir / "good.jsonl", error)) << error;
        good = ReadAll(dir / "good.jsonl");
    }
    void TearDown() override { fs::remove_all(dir); }

    Ran Run(const std::string& args) { return RunDronerun(args + " --content " DRONERUN_CONTENT_DIR); }

    // The good file with its header edited by `edit` (a text replacement).
    std::string WithHeader(const std::string& from, const std::string& to) const {
        // Replaces the first match only, and only if it stands before the first line break, that
        // is in the header. A text that is not found fails the test and the good file comes back
        // unchanged.
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos && at < text.find('\n')) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    fs::path dir;
    std::string good;
};

} // namespace

TEST_F(ReplayFileTest, AGoodReplayPlaysAndOneOfOtherContentSaysSoFirst) {
    Ran ran = Run("sim --json --replay " + (dir / "good.jsonl").string());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_THAT(ran.out, testing::HasSubstr("\"level\":2"));
    EXPECT_THAT(ran.out, testing::HasSubstr("\"frames\":240"));

    // One more digit in front makes the recorded content hash differ from the real one while the
    // header stays well formed.
    WriteAll(dir / "other.jsonl", WithHeader("\"content\":\"", "\"content\":\"0"));
    ran = Run("sim --json --replay " + (dir / "other.jsonl").string());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_THAT(ran.err, testing::StartsWith("dronerun: note: "));
    EXPECT_THAT(ran.err, testing::HasSubstr("recorded with other content"));
    EXPECT_THAT(ran.out, testing::HasSubstr("\"frames\":240"));
}

TEST_F(ReplayFileTest, BadReplaysGetOneLineAndExitCodeTwoFromEveryCommand) {
    const size_t header = good.find('\n') + 1;
    std::string damaged = good;
    // Puts a line with a string where a number belongs after the first line break at least 200
    // characters into the frames.
    damaged.insert(damaged.find('\n', header + 200) + 1, "[0.016,\"x\",1,2]\n");
    // Drops the last line to make up for the added one, so the line count still fits and only the
    // bad line is wrong. Searching from size - 2 steps over the final line break.
    damaged.erase(damaged.rfind('\n', damaged.size() - 2) + 1);
    std::string cut = good.substr(0, good.size() - 400);
    struct Case {
        const char* file;
        std::string text;
        const char* says;
    };
    // `short` loses exactly one line, so 239 of 240 frames remain, while `cut` loses 400
    // characters wherever they fall. `binary` gives its length of 11 because the text holds zero
    // bytes, at which a plain literal would end.
    const std::vector<Case> cases = {
        {"damaged.jsonl", damaged, "is damaged: line"},
        {"cut.jsonl", cut, "is truncated"},
        {"short.jsonl", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
         "is truncated: it ends after 239 of its 240"},
        {"newer.jsonl", WithHeader("\"version\":1", "\"version\":7"),
         "format version 7, newer than this dronerun reads (1)"},
        {"nolevel.jsonl", WithHeader("\"levelIndex\":1", "\"levelIndex\":42"),
         "(levels/level-42), which the content"},
        {"badseed.jsonl", WithHeader("\"seed\":3", "\"seed\":-3"), "is damaged: its header's \"seed\""},
        {"foreign.jsonl", "{\"t\": 1.0, \"type\": \"down\", \"x\": 5, \"y\": 5}\n",
         "is not a dronerun replay"},
        {"empty.jsonl", "", "is empty"},
        {"binary.jsonl", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "is not a dronerun replay"},
    };
    for (const Case& c : cases) {
        WriteAll(dir / c.file, c.text);
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases) {
        files.emplace_back((dir / c.file).string(), c.says);
    }
    // Listed by name but never written, which makes ten files, each run through three commands.
    files.emplace_back((dir / "missing.jsonl").string(), "no such replay file");
    for (const auto& [file, says] : files) {
        for (const std::string& command :
             {"sim --replay " + file, "shot --at 1 --out " + (dir / "x.png").string() + " --replay " + file,
              "play --replay " + file}) {
            Ran ran = Run(command);
            EXPECT_EQ(ran.exitCode, 2) << command << ": " << ran.err;
            EXPECT_THAT(ran.err, testing::StartsWith("dronerun: " + file + ": ")) << command;
            EXPECT_THAT(ran.err, testing::HasSubstr(says)) << command;
            // Together with the prefix check, this holds the message to a single line that names
            // the file.
            EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << command << ": " << ran.err;
            EXPECT_EQ(ran.out, "") << command;
        }
    }
    // A moment past the end of a good replay is bad input too.
    Ran late =
        Run("shot --at 999 --out " + (dir / "x.png").string() + " --replay " + (dir / "good.jsonl").string());
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_THAT(late.err, testing::HasSubstr("is past the end of"));
}
