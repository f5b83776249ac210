/*
 * Stores a recorded play as lines of JSON and reads it back strictly. Line one is a header object
 * with the settings, the saved values and the number of entries; each further line is one array,
 * either a frame time followed by its pointer events or the word restart. Write and Read must
 * agree on this layout. Read checks the format and version first, then the header, then the lines
 * one by one against the promised count, stopping at the first problem with the file's name in the
 * message.
 */
#include "app/headless/Replay.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

using Json = nlohmann::json;

namespace {

// A frame longer than this is no frame a front end gives (the World clamps at 0.1 s anyway).
constexpr double MAX_DT = 10.0;
// The limit holds for either sign, and is small enough that the cast to float stays finite.
constexpr double MAX_COORDINATE = 1e6;

// The letters must match those EventType reads; "?" is not among them, so Read would refuse such a
// line.
const char* EventCode(PointerEventType type) {
    switch (type) {
    case PointerEventType::Down:
        return "d";
    case PointerEventType::Move:
        return "m";
    case PointerEventType::Up:
        return "u";
    }
    return "?";
}

bool EventType(const std::string& code, PointerEventType& type) {
    if (code == "d") {
        type = PointerEventType::Down;
    } else if (code == "m") {
        type = PointerEventType::Move;
    } else if (code == "u") {
        type = PointerEventType::Up;
    } else {
        return false;
    }
    return true;
}

// Accepts whole and fractional numbers whose size is at most limit. out is set for any number,
// also one that is then refused, so use it only on true.
bool Finite(const Json& value, double limit, double& out) {
    if (!value.is_number()) {
        return false;
    }
    out = value.get<double>();
    return std::isfinite(out) && std::fabs(out) <= limit;
}

// Reads one entry line; false with what is wrong in `error`.
bool ReadEntry(const std::string& line, ReplayEntry& entry, std::string& error) {
    // The false turns parse exceptions off: bad text comes back as a discarded value instead.
    Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.empty()) {
        error = "is not an entry (a JSON array)";
        return false;
    }
    if (json[0].is_string()) {
        // A restart stands alone; ["restart", 1] falls through to the unknown-entry error.
        if (json[0] == "restart" && json.size() == 1) {
            entry.restart = true;
            return true;
        }
        error = "has an unknown entry " + json[0].dump();
        return false;
    }
    double dt = 0.0;
    if (!Finite(json[0], MAX_DT, dt) || dt <= 0.0) {
        error = "has a frame time that is not a number of seconds above 0";
        return false;
    }
    entry.dt = static_cast<float>(dt);
    // After the frame time come triples of code, x and y. Seven elements leave 6, two events; six
    // leave 5, which is refused. The loop below relies on this to index i + 1 and i + 2.
    if ((json.size() - 1) % 3 != 0) {
        error = "has a pointer event cut short";
        return false;
    }
    for (size_t i = 1; i < json.size(); i += 3) {
        PointerEvent event{};
        double x = 0.0;
        double y = 0.0;
        if (!json[i].is_string() || !EventType(json[i].get<std::string>(), event.type)) {
            error = "has a pointer event that is not d, m or u";
            return false;
        }
        if (!Finite(json[i + 1], MAX_COORDINATE, x) || !Finite(json[i + 2], MAX_COORDINATE, y)) {
            error = "has a pointer position that is not a pair of numbers";
            return false;
        }
        event.position = {static_cast<float>(x), static_cast<float>(y)};
        entry.events.push_back(event);
    }
    return true;
}

// Reads the header; false with what is wrong in `error`.
bool ReadHeader(const Json& header, Replay& replay, std::string& error) {
    // Fetches a whole number within [min, max] or words the error. long long holds both the
    // INT32_MAX and the UINT32_MAX bound, so the casts after each call lose nothing.
    auto integer = [&](const char* key, long long min, long long max, long long& out) {
        const Json* value = header.contains(key) ? &header[key] : nullptr;
        if (value == nullptr || !value->is_number_integer() || value->get<long long>() < min ||
            value->get<long long>() > max) {
            error = std::string("its header's \"") + key + "\" is missing or out of range";
            return false;
        }
        out = value->get<long long>();
        return true;
    };
    long long number = 0;
    if (header.contains("level") && !header["level"].is_null()) {
        if (!integer("level", 0, INT32_MAX, number)) {
            return false;
        }
        replay.level = static_cast<int>(number);
    }
    if (!integer("playedLevel", 0, INT32_MAX, number)) {
        return false;
    }
    replay.playedLevel = static_cast<int>(number);
    if (!integer("levelIndex", -1, INT32_MAX, number)) {
        return false;
    }
    replay.levelIndex = static_cast<int>(number);
    if (!integer("seed", 0, UINT32_MAX, number)) {
        return false;
    }
    replay.seed = static_cast<uint32_t>(number);
    // A missing key yields null, which equals neither name and so ends in the error.
    const Json& platform = header.value("platform", Json());
    if (platform == "phone" || platform == "editor") {
        replay.platform = platform == "editor" ? PlatformChoice::Editor : PlatformChoice::Phone;
    } else {
        error = "its header's \"platform\" is neither \"phone\" nor \"editor\"";
        return false;
    }
    const Json& screen = header.value("screen", Json());
    // Order matters: the type and length are tested before the elements are read. Each side must
    // be 1 to 16384.
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
        !screen[1].is_number_integer() || screen[0].get<long long>() < 1 || screen[1].get<long long>() < 1 ||
        screen[0].get<long long>() > 16384 || screen[1].get<long long>() > 16384) {
        error = "its header's \"screen\" is not [width, height] in pixels";
        return false;
    }
    replay.size = {screen[0].get<int>(), screen[1].get<int>()};
    if (!header.value("content", Json()).is_string()) {
        error = "its header has no \"content\" hash";
        return false;
    }
    replay.contentHash = header["content"].get<std::string>();
    const Json& store = header.value("store", Json());
    if (!store.is_object()) {
        error = "its header's \"store\" is not an object of saved values";
        return false;
    }
    // Saved values are kept as int, so anything outside 32 bits is refused rather than cut down.
    for (const auto& [key, value] : store.items()) {
        if (!value.is_number_integer() || value.get<long long>() < INT32_MIN ||
            value.get<long long>() > INT32_MAX) {
            error = "its saved value \"" + key + "\" is not a 32-bit integer";
            return false;
        }
        replay.store[key] = value.get<int>();
    }
    return true;
}

} // namespace

// Copies only the settings a session starts from; the saved values, content hash and entries stay
// in the replay.
SessionOptions Replay::Session(const std::string& contentDir) const {
    SessionOptions session;
    session.level = level;
    session.platform = platform;
    session.savePath = ":memory:";
    session.size = size;
    session.seed = seed;
    session.contentDir = contentDir;
    return session;
}

double Replay::Seconds(size_t end) const {
    double seconds = 0.0;
    for (size_t i = 0; i < end && i < entries.size(); ++i) {
        seconds += entries[i].dt;
    }
    return seconds;
}

bool Replay::Write(const std::filesystem::path& file, std::string& error) const {
    // In the order the README lists the fields, for a reader with a text editor.
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    header["format"] = FORMAT;
    header["version"] = VERSION;
    header["level"] = level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json();
    header["playedLevel"] = playedLevel;
    header["levelIndex"] = levelIndex;
    header["platform"] = platform == PlatformChoice::Editor ? "editor" : "phone";
    header["screen"] = {size.width, size.height};
    header["seed"] = seed;
    header["content"] = contentHash;
    header["store"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : store) {
        header["store"][key] = value;
    }
    // The count goes ahead of the entries so Read can tell a file that stops early from a whole
    // one.
    header["entries"] = entries.size();

    // Written beside the final name and moved over it, so a reader never sees half a file.
    std::filesystem::path partial = file;
    // Same directory as the target, so the rename need not cross filesystems: "a.replay" goes
    // through "a.replay.partial".
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write the replay " + file.string();
            return false;
        }
        // dump() without an indent gives a single line, with line breaks inside strings escaped,
        // which Read's getline depends on.
        out << header.dump() << '\n';
        for (const ReplayEntry& entry : entries) {
            Json line = Json::array();
            if (entry.restart) {
                line.push_back("restart");
            } else {
                // Floats widen to doubles exactly and the dump round-trips, so the read-back step
                // is the very float the World was given.
                line.push_back(static_cast<double>(entry.dt));
                for (const PointerEvent& event : entry.events) {
                    line.push_back(EventCode(event.type));
                    line.push_back(static_cast<double>(event.position.x));
                    line.push_back(static_cast<double>(event.position.y));
                }
            }
            out << line.dump() << '\n';
        }
        // Closing flushes what is still buffered, so the check after it also sees a write that
        // fails only now.
        out.close();
        if (!out) {
            error = "cannot write the replay " + file.string() + " (disk full?)";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = "cannot write the replay " + file.string() + ": " + ec.message();
        // Reuses ec, so the message above had to be built first.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

bool Replay::Read(const std::filesystem::path& file, Replay& replay, std::string& error) {
    // Clears what the caller's object held. A failed read can leave it partly filled, so use it
    // only on true.
    replay = Replay();
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        error = name + ": " + (std::filesystem::exists(file, ec) ? "cannot be read" : "no such replay file");
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        error = name + ": is empty, not a replay";
        return false;
    }
    Json header = Json::parse(line, nullptr, false);
    // is_object is tested before value(), which throws on other types.
    if (header.is_discarded() || !header.is_object() || header.value("format", Json()) != FORMAT) {
        error = name + ": is not a dronerun replay (its first line is no replay header)";
        return false;
    }
    const Json& version = header.value("version", Json());
    if (!version.is_number_integer() || version.get<long long>() < 1) {
        error = name + ": is damaged: its header has no format version";
        return false;
    }
    // Checked before the other fields, so a newer layout is reported as newer and not as damaged.
    if (version.get<long long>() > VERSION) {
        error = name + ": is a replay of format version " + std::to_string(version.get<long long>()) +
                ", newer than this dronerun reads (" + std::to_string(VERSION) + ")";
        return false;
    }
    const Json& count = header.value("entries", Json());
    if (!count.is_number_unsigned() || count.get<unsigned long long>() > 100'000'000ull) {
        error = name + ": is damaged: its header's \"entries\" is missing or out of range";
        return false;
    }
    std::string problem;
    if (!ReadHeader(header, replay, problem)) {
        error = name + ": is damaged: " + problem;
        return false;
    }
    const size_t expected = count.get<size_t>();
    // The count is only a claim until the lines are read: 50,000,000 reserves room for 1,000,000,
    // and the vector grows from there if the entries really come.
    replay.entries.reserve(std::min<size_t>(expected, 1'000'000));
    size_t lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Tested before parsing, so surplus lines are an error whatever they hold, except one
        // empty line at the very end.
        if (replay.entries.size() == expected) {
            if (line.empty() && in.peek() == std::char_traits<char>::eof()) {
                break;
            }
            error = name + ": is damaged: line " + std::to_string(lineNumber) + " comes after the " +
                    std::to_string(expected) + " entries its header counts";
            return false;
        }
        ReplayEntry entry;
        if (!ReadEntry(line, entry, problem)) {
            // A last line cut off mid-write is a truncated file, not a damaged one.
            const bool last = in.peek() == std::char_traits<char>::eof() && in.eof();
            error = name + ": " + (last ? "is truncated: its last line " : "is damaged: line ") +
                    (last ? "" : std::to_string(lineNumber) + " ") + problem;
            return false;
        }
        replay.entries.push_back(std::move(entry));
    }
    // Catches a file cut exactly between two lines, where each entry read was whole.
    if (replay.entries.size() < expected) {
        error = name + ": is truncated: it ends after " + std::to_string(replay.entries.size()) + " of its " +
                std::to_string(expected) + " entries";
        return false;
    }
    return true;
}
