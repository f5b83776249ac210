/*
 * Turns a TraceFrame into one line of JSON, built by hand in a string, and writes it to a file.
 * AppendLine puts the object together from small writers, one for each kind of value, which add to
 * the end of the same string. Write reuses one buffer and leaves stream errors in the stream,
 * where Close picks them up, so a trace is opened, written frame by frame and then closed.
 */
#include "app/headless/Trace.h"

#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

namespace {

// Numbers as the JSON library writes them ("2.0", "1e-05"), so traces read the same whichever
// wrote them.
void Number(double value, std::string& out) {
    // JSON has no spelling for NaN or infinity, and the library's conversion expects a finite
    // value.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[64];
    char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

// Widening 0.1f straight to double would print 0.10000000149011612, so a float goes through
// NumberText first.
void Number(float value, std::string& out) {
    Number(NumberText::ShortestDouble(value), out);
}

void Number(int value, std::string& out) {
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
    // and ec needs no test.
    char text[16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void Text(std::string_view text, std::string& out) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
            // there and be taken for control characters. They pass through unchanged instead.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += HEX[(c >> 4) & 0xf];
                out += HEX[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void Value(const TraceValue& value, std::string& out) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Without a branch of its own a bool would be promoted to int and print as 1 or 0.
            if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                Text(v, out);
            } else {
                Number(v, out);
            }
        },
        value);
}

// `"name":` for the next field; the first field of an object has no comma before it.
void Key(const char* name, std::string& out, bool first = false) {
    if (!first) {
        out += ',';
    }
    // The name is not escaped, so it has to be a plain literal; the field names of an event go
    // through Text instead.
    out += '"';
    out += name;
    out += "\":";
}

} // namespace

const TraceValue* TraceEvent::Find(std::string_view name) const {
    // With a repeated name the first field wins. The result points into the event itself and is
    // good only as long as the event is.
    for (const auto& [key, value] : *this) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

std::string Trace::Line(const TraceFrame& frame) {
    std::string line;
    AppendLine(frame, line);
    return line;
}

void Trace::AppendLine(const TraceFrame& frame, std::string& out) {
    // The fields in the documented order, which makes traces easy to read.
    auto field = [&out](const char* name, auto value) {
        Key(name, out);
        Number(value, out);
    };
    out += '{';
    Key("frame", out, true);
    Number(frame.frame, out);
    field("t", frame.t);
    field("timeScale", frame.timeScale);
    Key("state", out);
    Text(frame.state, out);
    Key("pos", out);
    out += '[';
    Number(frame.pos.x, out);
    out += ',';
    Number(frame.pos.y, out);
    out += ',';
    Number(frame.pos.z, out);
    out += ']';
    // A braced list holds elements of one type, so the float and the int fields take a loop each.
    for (const auto& [name, value] :
         {std::pair{"roadX", frame.roadX}, std::pair{"inputRoadX", frame.inputRoadX}}) {
        field(name, value);
    }
    for (const auto& [name, value] : {std::pair{"drone", frame.drone}, std::pair{"weapon", frame.weapon},
                                      std::pair{"money", frame.money}}) {
        field(name, value);
    }
    field("battery", frame.battery);
    field("endSpeedM", frame.endSpeedM);
    Key("events", out);
    out += '[';
    for (size_t i = 0; i < frame.events.size(); ++i) {
        const TraceEvent& event = frame.events[i];
        if (i > 0) {
            out += ',';
        }
        out += '{';
        Key("type", out, true);
        Text(event.type, out);
        for (const auto& [key, value] : event) {
            // The type has been written before, so a comma is right even for the first field.
            out += ',';
            Text(key, out);
            out += ':';
            Value(value, out);
        }
        out += '}';
    }
    out += "]}";
}

bool Trace::Open(const std::string& path, std::string& error) {
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = path + ": cannot write the trace";
        return false;
    }
    path_ = path;
    line_.reserve(4096);
    return true;
}

void Trace::Write(const TraceFrame& frame) {
    if (file_.is_open()) {
        // Clearing keeps the capacity, which is what lets later lines do without allocating.
        line_.clear();
        AppendLine(frame, line_);
        line_ += '\n';
        file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }
}

bool Trace::Close(std::string& error) {
    if (!file_.is_open()) {
        return true;
    }
    file_.close();
    // Closing flushes what is still buffered, so a full disk may show only here. fail() also
    // reports an earlier write that went wrong.
    if (file_.fail()) {
        error = path_ + ": writing the trace failed";
        return false;
    }
    return true;
}
