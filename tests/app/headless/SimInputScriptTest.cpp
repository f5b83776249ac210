// Input scripts for `dronerun sim --input`: what a good script becomes, and every fault of a bad
// one named by line and reason.

#include "app/headless/InputScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Parses from memory; the file name is only the label that faults begin with, and no such file is
// opened.
bool Parse(const std::string& text, InputScript& script, std::vector<std::string>& errors) {
    std::istringstream in(text);
    return InputScript::Parse(in, "drag.jsonl", script, errors);
}

} // namespace

TEST(SimInputScriptTest, ReadsEventsInOrderSkippingBlankLines) {
    InputScript script;
    std::vector<std::string> errors;
    // Besides an empty line and one of spaces, the text has fields in another order, a Windows
    // line ending, a whole number as time and a last line without a line break. All of them must
    // be accepted.
    ASSERT_TRUE(Parse("{\"t\": 0.5, \"type\": \"down\", \"x\": 540, \"y\": 400}\n"
                      "\n"
                      "  \n"
                      "{\"type\": \"move\", \"t\": 0.75, \"x\": 600.5, \"y\": 400}\r\n"
                      "{\"t\": 1, \"type\": \"up\", \"x\": 600, \"y\": 410}",
                      script, errors))
        << testing::PrintToString(errors);
    EXPECT_THAT(script.events(),
                testing::ElementsAre(ScriptEvent{0.5, PointerEventType::Down, 540.0f, 400.0f},
                                     ScriptEvent{0.75, PointerEventType::Move, 600.5f, 400.0f},
                                     ScriptEvent{1.0, PointerEventType::Up, 600.0f, 410.0f}));
}

TEST(SimInputScriptTest, EveryFaultyLineIsNamedWithItsReason) {
    struct Case {
        std::string text;
        std::string fault;
    };
    // A valid first line that puts the finger down, for the faults that only show against what
    // came before.
    const std::string down = "{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": 2}\n";
    const std::vector<Case> cases = {
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1", "drag.jsonl:1: not JSON: "},
        {"[1, 2]", "drag.jsonl:1: expected a JSON object"},
        {"{\"type\": \"down\", \"x\": 1, \"y\": 2}", "drag.jsonl:1: \"t\" is missing"},
        {"{\"t\": \"soon\", \"type\": \"down\", \"x\": 1, \"y\": 2}",
         "drag.jsonl:1: \"t\" must be a number, got \"soon\""},
        {"{\"t\": -1, \"type\": \"down\", \"x\": 1, \"y\": 2}",
         "drag.jsonl:1: \"t\" must be 0 or more seconds, got -1"},
        {"{\"t\": 0, \"type\": \"tap\", \"x\": 1, \"y\": 2}",
         "drag.jsonl:1: \"type\" must be \"down\", \"move\" or \"up\", got \"tap\""},
        {"{\"t\": 0, \"type\": \"down\", \"y\": 2}", "drag.jsonl:1: \"x\" is missing"},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": null}",
         "drag.jsonl:1: \"y\" must be a number, got null"},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": 2, \"z\": 3}", "drag.jsonl:1: unknown field \"z\""},
        {"{\"t\": 0, \"type\": \"move\", \"x\": 1, \"y\": 2}", "drag.jsonl:1: a move with no finger down"},
        {down + "\n" + down, "drag.jsonl:3: a down while the finger is already down"},
        {down + "{\"t\": 2, \"type\": \"move\", \"x\": 1, \"y\": 2}\n{\"t\": 1, \"type\": \"up\", \"x\": 1, "
                "\"y\": 2}",
         "drag.jsonl:3: the time goes back: 1 after 2"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(Parse(c.text, script, errors)) << c.text;
        // One fault gives one message and sets off no others. The ASSERT also guards the errors[0]
        // below.
        ASSERT_EQ(errors.size(), 1u) << c.text << "\n" << testing::PrintToString(errors);
        // Only the start is compared, because the JSON library's own wording follows after "not
        // JSON: ".
        EXPECT_THAT(errors[0], testing::StartsWith(c.fault)) << c.text;
        // A faulty script leaves no events at all, not even the valid ones read before the fault,
        // as in the cases that begin with a good down.
        EXPECT_TRUE(script.events().empty());
    }
}

TEST(SimInputScriptTest, AllFaultsOfAFileAreListedTogether) {
    InputScript script;
    std::vector<std::string> errors;
    EXPECT_FALSE(Parse("{\"t\": 0, \"type\": \"up\", \"x\": 1, \"y\": 2}\n"
                       "oops\n"
                       "{\"t\": 1, \"type\": \"down\", \"x\": 1, \"y\": 2}\n"
                       "{\"t\": 1, \"type\": \"up\", \"x\": \"left\", \"y\": 2}\n",
                       script, errors));
    EXPECT_THAT(errors, testing::ElementsAre(testing::StartsWith("drag.jsonl:1: an up with no finger down"),
                                             testing::StartsWith("drag.jsonl:2: not JSON"),
                                             testing::StartsWith("drag.jsonl:4: \"x\" must be a number")));
}

TEST(SimInputScriptTest, AMissingFileIsNamed) {
    InputScript script;
    std::vector<std::string> errors;
    EXPECT_FALSE(InputScript::Load("/nonexistent/drag.jsonl", script, errors));
    // The fault concerns the file as a whole, so it carries no line number.
    EXPECT_THAT(errors, testing::ElementsAre("/nonexistent/drag.jsonl: cannot read the input script"));
}

TEST(SimInputScriptTest, FeedHandsOverWhatIsDueAtTheStartOfEachFrame) {
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(Parse("{\"t\": 0, \"type\": \"down\", \"x\": 10, \"y\": 20}\n"
                      "{\"t\": 0.5, \"type\": \"move\", \"x\": 30, \"y\": 20}\n"
                      "{\"t\": 0.51, \"type\": \"up\", \"x\": 30, \"y\": 20}\n",
                      script, errors));
    PointerInput pointer;
    std::vector<PointerEvent> seen;
    // Empties the pointer's queue into seen, which is cleared first and so holds just the events
    // since the last call. The count returned is what the latest Feed handed over.
    auto drain = [&] {
        seen.clear();
        pointer.Drain([&](const PointerEvent& e) { seen.push_back(e); });
        return seen.size();
    };
    script.Feed(0.0, pointer);
    EXPECT_EQ(drain(), 1u);
    // The frame clock of 30 frames of 1/60 s lands a hair either side of 0.5.
    const double dt = 1.0 / 60.0;
    // 29 frames are 0.4833 s, too early for the move at 0.5. The down at 0 is not handed over
    // again either, though its time is long past.
    script.Feed(29 * dt, pointer);
    EXPECT_EQ(drain(), 0u);
    // Computed as 30 * dt, the time may fall just short of 0.5, and the move must still come in
    // this frame. The up at 0.51 must not, so the slack allowed has to stay under 0.01 s.
    script.Feed(30 * dt, pointer);
    ASSERT_EQ(drain(), 1u);
    EXPECT_EQ(seen[0].type, PointerEventType::Move);
    EXPECT_EQ(seen[0].position, Vector2(30.0f, 20.0f));
    EXPECT_FALSE(script.finished());
    // 31 frames are 0.5167 s, past the up at 0.51. With that last event handed over, the script
    // reports itself finished.
    script.Feed(31 * dt, pointer);
    EXPECT_EQ(drain(), 1u);
    EXPECT_TRUE(script.finished());
}
