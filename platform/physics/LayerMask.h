#pragma once
// A set of physics layers as a bit mask (bit n = layer n), with look-ups by the layer names of
// content/physics.json. The helpers read the current World's physics settings (the built-in
// defaults when there is no World). Naming a layer that does not exist is a content fault: it
// is written to the error log and leaves that name out of the mask.

#include "platform/content/TypeRegistry.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct LayerMask {
    int value = 0;

    static constexpr int EVERYTHING = -1;
    static constexpr int NOTHING = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }

    static int GetMask(std::initializer_list<std::string_view> layerNames);
    static int GetMask(const std::vector<std::string>& layerNames);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view layerName);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Every layer but "IgnoreRaycast": what casts look at unless told otherwise.
    static int DefaultRaycastLayers();
};

// In scene data a mask is a list of layer names (["PlayerDetector", "Bonus"]) or a number.
template <> struct FieldCodec<LayerMask> {
    static void Read(const Json& v, LayerMask& out, LoadContext& ctx);
};
