#pragma once
// A recorded or hand-written finger for `dronerun sim --input FILE`: JSON lines of pointer events
// in logical pixels (origin lower-left, Y up), one object a line:
//
//   {"t": 1.25, "type": "down", "x": 540, "y": 400}
//
// `t` is seconds since the run began on the player's clock (unscaled time, so the steering
// hint's slow motion does not stretch a script). Blank lines are skipped. Times never go back,
// and the events spell out one finger: a move or an up needs a finger down, a down needs it up.
// Parsing reports every faulty line as "<file>:<line>: <reason>" and keeps nothing on a fault.
//
// Feed hands the events that are due to the World's pointer, where the next frame reads them,
// as a real finger's would be.

#include "platform/PointerInput.h"

#include <iosfwd>
#include <string>
#include <vector>

struct ScriptEvent {
    double t = 0.0;
    PointerEventType type = PointerEventType::Down;
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const ScriptEvent&) const = default;
};

class InputScript {
public:
    // `fileName` names the source in the faults. False with every fault in `errors`.
    static bool Parse(std::istream& in, const std::string& fileName, InputScript& script,
                      std::vector<std::string>& errors);
    static bool Load(const std::string& path, InputScript& script, std::vector<std::string>& errors);

    const std::vector<ScriptEvent>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size(); }

    // Pushes every event not yet fed whose time is at most `now` (the start of the frame about
    // to run), oldest first. A nanosecond of slack keeps an event at 0.5 s in the frame that
    // starts at 30 x 1/60 s, whatever the rounding of the frame clock.
    void Feed(double now, PointerInput& pointer);

    static constexpr double TIME_SLACK = 1e-9;

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};
