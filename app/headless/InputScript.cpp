/*
 * Reads a script line by line into a list of events, then replays it against a clock. Each line
 * goes through JSON parsing, the field checks of ReadEvent and finally the checks of Parse that
 * need earlier lines: time order and finger state. Faults are collected rather than stopping the
 * reading, and the script is replaced only if there were none. Feed relies on the time order this
 * guarantees and moves next_ forward only.
 */
#include "app/headless/InputScript.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using nlohmann::json;

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string ParseErrorText(const std::exception& error) {
    std::string text = error.what();
    // Cut only when the text starts with the prefix, so brackets inside an ordinary message stay.
    if (size_t close = text.find("] "); text.starts_with("[json.exception") && close != std::string::npos) {
        text.erase(0, close + 2);
    }
    return text;
}

bool Blank(const std::string& line) {
    // The carriage return is included because getline leaves it on lines with Windows endings.
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Gives nothing and fills in the reason when the field is absent or not a finite number; error is
// left alone on success.
std::optional<double> Number(const json& object, const char* key, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        error = std::string("\"") + key + "\" is missing";
        return std::nullopt;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string("\"") + key + "\" must be a number, got " + it->dump();
        return std::nullopt;
    }
    return it->get<double>();
}

// One line's event, or the reason it is not one.
std::optional<ScriptEvent> ReadEvent(const json& object, std::string& error) {
    if (!object.is_object()) {
        error = "expected a JSON object such as {\"t\": 0.5, \"type\": \"down\", \"x\": 540, \"y\": 400}";
        return std::nullopt;
    }
    // Unknown names are checked before missing ones, so a misspelt "tpye" is reported as such and
    // not as a missing "type".
    for (const auto& [key, value] : object.items()) {
        if (key != "t" && key != "type" && key != "x" && key != "y") {
            error = "unknown field \"" + key + "\" (an event has t, type, x and y)";
            return std::nullopt;
        }
    }
    ScriptEvent event;
    std::optional<double> t = Number(object, "t", error);
    if (!t) {
        return std::nullopt;
    }
    if (*t < 0.0) {
        error = "\"t\" must be 0 or more seconds, got " + object["t"].dump();
        return std::nullopt;
    }
    event.t = *t;
    auto type = object.find("type");
    if (type == object.end()) {
        error = "\"type\" is missing";
        return std::nullopt;
    }
    // A value that is not a string compares unequal to all three, so a number here ends in the
    // error below.
    if (*type == "down") {
        event.type = PointerEventType::Down;
    } else if (*type == "move") {
        event.type = PointerEventType::Move;
    } else if (*type == "up") {
        event.type = PointerEventType::Up;
    } else {
        error = "\"type\" must be \"down\", \"move\" or \"up\", got " + type->dump();
        return std::nullopt;
    }
    std::optional<double> x = Number(object, "x", error);
    if (!x) {
        return std::nullopt;
    }
    std::optional<double> y = Number(object, "y", error);
    if (!y) {
        return std::nullopt;
    }
    event.x = static_cast<float>(*x);
    event.y = static_cast<float>(*y);
    return event;
}

const char* TypeName(PointerEventType type) {
    switch (type) {
    case PointerEventType::Down:
        return "down";
    case PointerEventType::Move:
        return "move";
    case PointerEventType::Up:
        return "up";
    }
    return "?";
}

} // namespace

bool InputScript::Parse(std::istream& in, const std::string& fileName, InputScript& script,
                        std::vector<std::string>& errors) {
    // The caller's list may already hold faults, so only those added from here on decide the
    // result.
    const size_t faultsBefore = errors.size();
    std::vector<ScriptEvent> events;
    std::string line;
    int lineNumber = 0;
    bool fingerDown = false;
    double lastTime = 0.0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (Blank(line)) {
            continue;
        }
        auto fault = [&](const std::string& reason) {
            errors.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + reason);
        };
        json object;
        try {
            object = json::parse(line);
        } catch (const json::exception& error) {
            fault("not JSON: " + ParseErrorText(error));
            continue;
        }
        std::string reason;
        std::optional<ScriptEvent> event = ReadEvent(object, reason);
        // A line that gives no event leaves lastTime and fingerDown as they were, so later lines
        // are judged against the last readable event.
        if (!event) {
            fault(reason);
            continue;
        }
        if (event->t < lastTime) {
            fault("the time goes back: " + object["t"].dump() + " after " + json(lastTime).dump());
        }
        // The latest time so far is kept, not the last one. With times 1.0, 0.4 and 0.6, both
        // later lines are faults; taking 0.4 as the new mark would let 0.6 pass.
        lastTime = std::max(lastTime, event->t);
        if (event->type == PointerEventType::Down && fingerDown) {
            fault("a down while the finger is already down (one finger only: put it up first)");
        } else if (event->type != PointerEventType::Down && !fingerDown) {
            fault(std::string(event->type == PointerEventType::Up ? "an " : "a ") + TypeName(event->type) +
                  " with no finger down");
        }
        // Follows the event even after a fault: a stray move counts as a finger down, so the moves
        // after it are not each reported again.
        fingerDown = event->type != PointerEventType::Up;
        events.push_back(*event);
    }
    if (errors.size() > faultsBefore) {
        return false;
    }
    // Reached only without faults, so a failed parse leaves the caller's script and its position
    // untouched. A good one starts from its first event.
    script.events_ = std::move(events);
    script.next_ = 0;
    return true;
}

// An unreadable file is one fault without a line number, and the script is not changed.
bool InputScript::Load(const std::string& path, InputScript& script, std::vector<std::string>& errors) {
    std::ifstream file(path);
    if (!file) {
        errors.push_back(path + ": cannot read the input script");
        return false;
    }
    return Parse(file, path, script, errors);
}

void InputScript::Feed(double now, PointerInput& pointer) {
    // Times never go down, so the first event not yet due ends the search. With events at 0 s,
    // 0.005 s and 0.01 s and frames of 1/60 s, the first frame gets one event and the second gets
    // the other two, in order.
    while (next_ < events_.size() && events_[next_].t <= now + TIME_SLACK) {
        const ScriptEvent& e = events_[next_++];
        pointer.Push({e.type, {e.x, e.y}});
    }
}
