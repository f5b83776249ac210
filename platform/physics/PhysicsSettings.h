#pragma once
// The project's physics data: up to 32 named layers, which layers meet, and gravity. Read from
// content/physics.json when a World is made:
//
//   {
//     "layers": { "Default": 0, "Player": 8, "Bullet": 13, "Debris": 15 },
//     "meets":  { "Player": ["Obstacle", "Door"], "Bullet": ["Obstacle"], "Debris": [] },
//     "gravity": [0, -9.81, 0]
//   }
//
// "meets" lists, for a layer, the only layers it may meet; a layer without a list may meet
// every layer. Two layers meet when each allows the other, so the matrix is symmetric and the
// order of the lists does not matter. "Default" is always layer 0. Every key is optional; a
// missing file gives the defaults (Default, TransparentFX, IgnoreRaycast, Water, UI in slots
// 0, 1, 2, 4, 5, every layer meeting every layer, gravity 9.81 down).

#include "core/Vector3.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PhysicsSettings {
public:
    static constexpr int LAYER_COUNT = 32;

    PhysicsSettings();

    // Parses physics.json text. On a fault `out` is left alone and every fault is in `errors`,
    // each starting with `source` (the file name) and the JSON location.
    static bool Parse(std::string_view text, std::string_view source, PhysicsSettings& out,
                      std::vector<std::string>& errors);
    // Reads a file; a file that does not exist gives the defaults.
    static bool Load(const std::filesystem::path& file, PhysicsSettings& out,
                     std::vector<std::string>& errors);

    std::optional<int> LayerIndex(std::string_view name) const;
    // Empty for an unnamed or out-of-range layer.
    const std::string& LayerName(int layer) const;
    bool LayersMeet(int a, int b) const {
        return a >= 0 && a < LAYER_COUNT && b >= 0 && b < LAYER_COUNT && ((meets_[a] >> b) & 1u) != 0;
    }
    // Bit n set when `layer` meets layer n; 0 for an out-of-range layer.
    uint32_t MeetMask(int layer) const { return layer >= 0 && layer < LAYER_COUNT ? meets_[layer] : 0u; }
    Vector3 gravity() const { return gravity_; }

    // For tools and tests that build settings in code.
    void SetLayerName(int layer, std::string name);
    void SetLayersMeet(int a, int b, bool meet);
    void SetGravity(Vector3 g) { gravity_ = g; }

private:
    std::array<std::string, LAYER_COUNT> names_;
    std::array<uint32_t, LAYER_COUNT> meets_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
};
