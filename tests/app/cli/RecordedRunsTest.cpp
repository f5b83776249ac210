// The game's results are a contract: every level played by the auto bot with seed 1 must give
// the summary and the trace recorded in tests/record/sim-levels.jsonl. A change that moves them
// changes the game. The record keeps, per level, the summary without its wall time, a digest of
// the whole trace and a 16-bit fingerprint of every trace line, so a failure names the first
// frame that differs without the traces themselves being kept.
//
// After a deliberate change of the game's results, write a new record with
// DRONERUN_UPDATE_RECORD=1 ctest --preset default -R RecordedRuns
// and say in the commit why the results moved.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 14;
const std::string kRecordPath = std::string(DRONERUN_SOURCE_DIR) + "/tests/record/sim-levels.jsonl";

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (unsigned char byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value, int digits) {
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[i] = "0123456789abcdef"[value & 15];
    }
    return text;
}

struct LevelRun {
    nlohmann::json summary;
    std::string traceDigest;
    std::vector<std::string> frameDigests; // one 4-digit fingerprint per trace line
};

LevelRun PlayLevel(int level) {
    std::string base =
        testing::TempDir() + "dronerun_record_" + std::to_string(getpid()) + "_" + std::to_string(level);
    std::string command = std::string(DRONERUN_EXECUTABLE) + " sim --level " + std::to_string(level) +
                          " --bot auto --seed 1 --save :memory: --json --trace " + base + ".trace >" + base +
                          ".out 2>" + base + ".err </dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "level " << level << " did not run";

    LevelRun run;
    std::ifstream out(base + ".out");
    std::string summaryLine;
    std::getline(out, summaryLine);
    run.summary = nlohmann::json::parse(summaryLine, nullptr, false);
    if (run.summary.is_object()) {
        run.summary.erase("wallSeconds");
    }

    std::ifstream trace(base + ".trace");
    std::string line;
    std::uint64_t whole = Fnv1a("");
    while (std::getline(trace, line)) {
        whole = Fnv1a(line + "\n", whole);
        std::uint64_t h = Fnv1a(line);
        run.frameDigests.push_back(Hex((h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48)) & 0xffff, 4));
    }
    run.traceDigest = Hex(whole, 16);
    for (const char* suffix : {".trace", ".out", ".err"}) {
        std::remove((base + suffix).c_str());
    }
    return run;
}

std::string JoinDigests(const std::vector<std::string>& digests) {
    std::string joined;
    for (const std::string& digest : digests) {
        joined += digest;
    }
    return joined;
}

void WriteRecord() {
    std::ofstream record(kRecordPath);
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        LevelRun run = PlayLevel(level);
        nlohmann::ordered_json line = {{"level", level},
                                       {"summary", run.summary},
                                       {"traceDigest", run.traceDigest},
                                       {"frameDigests", JoinDigests(run.frameDigests)}};
        record << line.dump() << "\n";
    }
}

} // namespace

TEST(RecordedRunsTest, EveryLevelPlaysAsRecorded) {
    if (std::getenv("DRONERUN_UPDATE_RECORD")) {
        WriteRecord();
        GTEST_SKIP() << "wrote a new record to " << kRecordPath;
    }
    std::ifstream record(kRecordPath);
    ASSERT_TRUE(record) << "no record at " << kRecordPath;

    int levelsChecked = 0;
    std::string text;
    while (std::getline(record, text)) {
        nlohmann::json recorded = nlohmann::json::parse(text);
        int level = recorded.at("level").get<int>();
        LevelRun run = PlayLevel(level);
        ++levelsChecked;

        EXPECT_EQ(run.summary, recorded.at("summary")) << "level " << level << ": the summary moved";
        if (run.traceDigest == recorded.at("traceDigest").get<std::string>()) {
            continue;
        }
        std::string expected = recorded.at("frameDigests").get<std::string>();
        std::size_t recordedFrames = expected.size() / 4;
        std::size_t frame = 0;
        while (frame < recordedFrames && frame < run.frameDigests.size() &&
               expected.compare(frame * 4, 4, run.frameDigests[frame]) == 0) {
            ++frame;
        }
        std::ostringstream where;
        if (frame < recordedFrames && frame < run.frameDigests.size()) {
            where << "first differing frame: " << frame;
        } else if (recordedFrames == run.frameDigests.size()) {
            where << "every frame's fingerprint agrees, so the difference hides in a fingerprint collision";
        } else {
            where << "the trace has " << run.frameDigests.size() << " frames where " << recordedFrames
                  << " were recorded; the first " << frame << " agree";
        }
        ADD_FAILURE() << "level " << level << ": the trace moved; " << where.str() << " (trace line "
                      << frame + 1 << ")";
    }
    EXPECT_EQ(levelsChecked, kLastLevel - kFirstLevel + 1) << "the record does not cover every level";
}
