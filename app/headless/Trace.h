#pragma once
// The per-frame record of a `dronerun sim --trace FILE` run: one JSON object a line,
//
//   {"frame": 120, "t": 2.0, "timeScale": 1.0, "state": "running", "pos": [x, y, z],
//    "roadX": 0.4, "inputRoadX": 0.5, "drone": 2, "weapon": 1, "money": 35, "battery": 1.0,
//    "endSpeedM": 0.5, "events": [{"type": "door", "stack": "Weapon"}, ...]}
//
// `t` is the scaled game time since the scene loaded, `state` the runner's state, `battery` the
// active drone's remaining fraction. Events are whatever happened during that frame, in the
// order they happened, each with a `type` and its own fields. The names are the stable format
// that tools read; new fields may be added, none renamed.
//
// Writing a line allocates nothing once the trace has run a while: the line is put together in
// a buffer kept from line to line, and an event holds its few fields in place (names and text
// values are short enough for a string's own storage).

#include "core/Vector3.h"

#include <array>
#include <cassert>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using TraceValue = std::variant<int, double, bool, std::string>;

struct TraceEvent {
    static constexpr size_t MAX_FIELDS = 4;
    using Field = std::pair<std::string, TraceValue>;

    std::string type;
    std::array<Field, MAX_FIELDS> fields{};
    size_t fieldCount = 0;

    TraceEvent& With(std::string name, TraceValue value) {
        assert(fieldCount < MAX_FIELDS && "a trace event holds at most MAX_FIELDS fields");
        fields[fieldCount++] = {std::move(name), std::move(value)};
        return *this;
    }
    const Field* begin() const { return fields.data(); }
    const Field* end() const { return fields.data() + fieldCount; }
    // The value of a field, or null.
    const TraceValue* Find(std::string_view name) const;
};

struct TraceFrame {
    int frame = 0;
    float t = 0.0f;
    float timeScale = 1.0f;
    std::string state;
    Vector3 pos;
    float roadX = 0.0f;
    float inputRoadX = 0.0f;
    int drone = -1;
    int weapon = -1;
    int money = 0;
    float battery = 0.0f;
    float endSpeedM = 0.0f;
    std::vector<TraceEvent> events;
};

class Trace {
public:
    // False with the reason in `error` when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    bool isOpen() const { return file_.is_open(); }
    void Write(const TraceFrame& frame);
    // False (and `error` says so) when a write failed, e.g. on a full disk.
    bool Close(std::string& error);

    // The line for a frame, without the newline.
    static std::string Line(const TraceFrame& frame);
    // The same, appended to `out`.
    static void AppendLine(const TraceFrame& frame, std::string& out);

private:
    std::ofstream file_;
    std::string path_;
    std::string line_;
};
