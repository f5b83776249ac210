// The trace line format: field names and order, short numbers, events with their fields.

#include "app/headless/Trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(SimTraceTest, ALineHoldsEveryFieldInOrderWithItsEvents) {
    TraceFrame frame;
    frame.frame = 120;
    frame.t = 2.0f;
    frame.timeScale = 0.5f;
    frame.state = "running";
    frame.pos = {0.25f, 1.0f, 30.4f};
    frame.roadX = 0.4f;
    frame.inputRoadX = -1.5f;
    frame.drone = 2;
    frame.weapon = -1;
    frame.money = 35;
    frame.battery = 1.0f;
    frame.endSpeedM = 0.5f;
    frame.events.push_back(
        TraceEvent{"levelChange", {}}.With("stack", std::string("Drone")).With("from", 1).With("to", 2));
    frame.events.push_back(
        TraceEvent{"bonusEnd", {}}.With("multiplier", 3).With("reward", 9).With("pop", true));
    // An event without fields must come out as its type alone, with no trailing comma.
    frame.events.push_back(TraceEvent{"coin", {}});
    EXPECT_EQ(
        Trace::Line(frame),
        "{\"frame\":120,\"t\":2.0,\"timeScale\":0.5,\"state\":\"running\",\"pos\":[0.25,1.0,30.4],"
        "\"roadX\":0.4,\"inputRoadX\":-1.5,\"drone\":2,\"weapon\":-1,\"money\":35,\"battery\":1.0,"
        "\"endSpeedM\":0.5,\"events\":[{\"type\":\"levelChange\",\"stack\":\"Drone\",\"from\":1,\"to\":2},"
        "{\"type\":\"bonusEnd\",\"multiplier\":3,\"reward\":9,\"pop\":true},{\"type\":\"coin\"}]}");
}

TEST(SimTraceTest, AnEventFindsItsFields) {
    TraceEvent event = TraceEvent{"door", {}}.With("stack", std::string("Weapon"));
    // ASSERT ends the test here on a null result, since the next line dereferences the pointer.
    ASSERT_NE(event.Find("stack"), nullptr);
    EXPECT_EQ(std::get<std::string>(*event.Find("stack")), "Weapon");
    EXPECT_EQ(event.Find("from"), nullptr);
}

TEST(SimTraceTest, AFileThatCannotBeWrittenIsNamed) {
    Trace trace;
    std::string error;
    // The parent folder does not exist, so opening fails and the reason arrives through `error`.
    EXPECT_FALSE(trace.Open("/nonexistent/dir/trace.jsonl", error));
    EXPECT_EQ(error, "/nonexistent/dir/trace.jsonl: cannot write the trace");
}
