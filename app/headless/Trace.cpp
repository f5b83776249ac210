#include "app/headless/Trace.h"

#include "core/NumberText.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const TraceValue& value) {
    return std::visit([](const auto& v) { return Json(v); }, value);
}

} // namespace

const TraceValue* TraceEvent::Find(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

std::string Trace::Line(const TraceFrame& frame) {
    // Ordered objects keep the fields in the documented order, which makes traces easy to read.
    Json events = Json::array();
    for (const TraceEvent& event : frame.events) {
        Json object;
        object["type"] = event.type;
        for (const auto& [key, value] : event.fields) {
            object[key] = ToJson(value);
        }
        events.push_back(std::move(object));
    }
    Json line;
    line["frame"] = frame.frame;
    line["t"] = NumberText::ShortestDouble(frame.t);
    line["timeScale"] = NumberText::ShortestDouble(frame.timeScale);
    line["state"] = frame.state;
    line["pos"] = {NumberText::ShortestDouble(frame.pos.x), NumberText::ShortestDouble(frame.pos.y),
                   NumberText::ShortestDouble(frame.pos.z)};
    line["roadX"] = NumberText::ShortestDouble(frame.roadX);
    line["inputRoadX"] = NumberText::ShortestDouble(frame.inputRoadX);
    line["drone"] = frame.drone;
    line["weapon"] = frame.weapon;
    line["money"] = frame.money;
    line["battery"] = NumberText::ShortestDouble(frame.battery);
    line["endSpeedM"] = NumberText::ShortestDouble(frame.endSpeedM);
    line["events"] = std::move(events);
    return line.dump();
}

bool Trace::Open(const std::string& path, std::string& error) {
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = path + ": cannot write the trace";
        return false;
    }
    path_ = path;
    return true;
}

void Trace::Write(const TraceFrame& frame) {
    if (file_.is_open()) {
        file_ << Line(frame) << '\n';
    }
}

bool Trace::Close(std::string& error) {
    if (!file_.is_open()) {
        return true;
    }
    file_.close();
    if (file_.fail()) {
        error = path_ + ": writing the trace failed";
        return false;
    }
    return true;
}
