/*
 * Holds the layer names, the matrix of which layers meet and the gravity, and builds them from
 * JSON text. Load hands a file's contents to Parse, which fills a local copy and assigns it to the
 * caller's object only when no fault was added. Faults are gathered rather than stopping at the
 * first, except when the text is not a JSON object at all. Names are read before the matrix,
 * because the matrix entries are looked up through them.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/content/JsonQuickParser.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;

// LayerName returns a reference, so the empty answer has to be an object that outlives the call.
const std::string EMPTY_NAME;

} // namespace

// Slot 3 and slots 6 to 31 stay unnamed, yet their rows are full too: every layer starts out
// meeting all 32, itself included.
PhysicsSettings::PhysicsSettings() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "IgnoreRaycast";
    names_[4] = "Water";
    names_[5] = "UI";
    meets_.fill(0xFFFFFFFFu);
}

// An empty name is refused first, or it would match the first unnamed slot. If two slots share a
// name, the lower index wins.
std::optional<int> PhysicsSettings::LayerIndex(std::string_view name) const {
    if (name.empty()) {
        return std::nullopt;
    }
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (names_[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

const std::string& PhysicsSettings::LayerName(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? names_[layer] : EMPTY_NAME;
}

void PhysicsSettings::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < LAYER_COUNT) {
        names_[layer] = std::move(name);
    }
}

// Writes both rows to keep the matrix symmetric, since LayersMeet and MeetMask read only one. For
// layers 8 and 13, bit 13 of row 8 and bit 8 of row 13 change together.
void PhysicsSettings::SetLayersMeet(int a, int b, bool meet) {
    if (a < 0 || a >= LAYER_COUNT || b < 0 || b >= LAYER_COUNT) {
        return;
    }
    if (meet) {
        meets_[a] |= 1u << b;
        meets_[b] |= 1u << a;
    } else {
        meets_[a] &= ~(1u << b);
        meets_[b] &= ~(1u << a);
    }
}

bool PhysicsSettings::Parse(std::string_view text, std::string_view source, PhysicsSettings& out,
                            std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success is judged by whether it grew.
    size_t faultsBefore = errors.size();
    auto fault = [&](const std::string& where, const std::string& what) {
        errors.push_back(std::string(source) + ": " + where + ": " + what);
    };
    Json root;
    if (!JsonQuickParser::Parse(text, root)) {
        // With exceptions off, bad syntax gives a discarded value, which is tested next.
        root = Json::parse(text, nullptr, false);
    }
    if (root.is_discarded()) {
        errors.push_back(std::string(source) + ": not valid JSON");
        return false;
    }
    if (!root.is_object()) {
        fault("/", "expected an object with \"layers\", \"meets\" and \"gravity\"");
        return false;
    }

    // Starts from the defaults, so a key that is absent keeps its default.
    PhysicsSettings parsed;
    for (const auto& [key, value] : root.items()) {
        if (key != "layers" && key != "meets" && key != "gravity") {
            fault("/" + key, "unknown key (expected \"layers\", \"meets\" or \"gravity\")");
        }
    }

    if (root.contains("layers")) {
        const Json& layers = root["layers"];
        if (!layers.is_object()) {
            fault("/layers", "expected an object of layer names and indices");
        } else {
            // A "layers" object replaces the default names altogether: if it lists only "Player",
            // then "Water" is no longer a layer.
            std::array<std::string, LAYER_COUNT> names;
            names[0] = "Default";
            for (const auto& [name, index] : layers.items()) {
                std::string where = "/layers/" + name;
                if (name.empty()) {
                    fault(where, "a layer needs a name");
                    continue;
                }
                // The range is checked in 64 bits before narrowing to int; 4294967304 cut to 32
                // bits first would pass as layer 8.
                if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
                    index.get<int64_t>() >= LAYER_COUNT) {
                    fault(where, "expected a layer index from 0 to 31");
                    continue;
                }
                int i = index.get<int>();
                if (name == "Default" && i != 0) {
                    fault(where, "\"Default\" is always layer 0");
                    continue;
                }
                if (i == 0 && name != "Default") {
                    fault(where, "layer 0 is \"Default\"");
                    continue;
                }
                // Slot 0 is exempt because it is already filled with "Default", which the file may
                // repeat.
                if (i != 0 && !names[i].empty()) {
                    fault(where, "layer " + std::to_string(i) + " is already named \"" + names[i] + "\"");
                    continue;
                }
                names[i] = name;
            }
            parsed.names_ = names;
        }
    }

    if (root.contains("meets")) {
        const Json& meets = root["meets"];
        if (!meets.is_object()) {
            fault("/meets", "expected an object of layer names and the layers each may meet");
        } else {
            std::array<uint32_t, LAYER_COUNT> allows;
            allows.fill(0xFFFFFFFFu);
            for (const auto& [name, list] : meets.items()) {
                std::string where = "/meets/" + name;
                std::optional<int> layer = parsed.LayerIndex(name);
                if (!layer) {
                    fault(where, "no layer named \"" + name + "\" in \"layers\"");
                    continue;
                }
                if (!list.is_array()) {
                    fault(where, "expected an array of layer names");
                    continue;
                }
                // An empty list leaves the mask at 0, so that layer meets nothing. A layer with a
                // list meets itself only if it names itself.
                uint32_t mask = 0;
                for (size_t k = 0; k < list.size(); ++k) {
                    std::string at = where + "/" + std::to_string(k);
                    if (!list[k].is_string()) {
                        fault(at, "expected a layer name");
                        continue;
                    }
                    std::string other = list[k].get<std::string>();
                    std::optional<int> otherLayer = parsed.LayerIndex(other);
                    if (!otherLayer) {
                        fault(at, "no layer named \"" + other + "\" in \"layers\"");
                        continue;
                    }
                    mask |= 1u << *otherLayer;
                }
                allows[*layer] = mask;
            }
            // Keeps a pair only where both sides allow it. If layer 8 lists only layer 9, and 9
            // and 0 have no lists, 8 meets 9; 0 allows 8, but 8 does not allow 0, so that pair is
            // dropped.
            for (int a = 0; a < LAYER_COUNT; ++a) {
                uint32_t m = 0;
                for (int b = 0; b < LAYER_COUNT; ++b) {
                    if (((allows[a] >> b) & 1u) != 0 && ((allows[b] >> a) & 1u) != 0) {
                        m |= 1u << b;
                    }
                }
                parsed.meets_[a] = m;
            }
        }
    }

    if (root.contains("gravity")) {
        const Json& g = root["gravity"];
        bool ok = g.is_array() && g.size() == 3;
        // Stops at the first bad element, so get is never called on a value that is not a number,
        // which would throw.
        for (size_t k = 0; ok && k < 3; ++k) {
            ok = g[k].is_number() && std::isfinite(g[k].get<double>());
        }
        if (ok) {
            parsed.gravity_ = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
        } else {
            fault("/gravity", "expected [x, y, z] in world units per second squared");
        }
    }

    if (errors.size() != faultsBefore) {
        return false;
    }
    out = parsed;
    return true;
}

bool PhysicsSettings::Load(const std::filesystem::path& file, PhysicsSettings& out,
                           std::vector<std::string>& errors) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        out = PhysicsSettings();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), out, errors);
}
