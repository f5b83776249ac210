/*
 * Turns layer names into mask bits. The static helpers look names up in the settings of the
 * current World's PhysicsWorld, while scene data is resolved through the World's content. Either
 * way an unknown name is reported and adds no bit to the mask.
 */
#include "platform/physics/LayerMask.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

const PhysicsSettings& CurrentSettings() {
    // Static, so the returned reference outlives the call when there is no physics.
    static const PhysicsSettings defaults;
    World* world = World::Current();
    PhysicsWorld* physics = world != nullptr ? world->GetSystem<PhysicsWorld>() : nullptr;
    return physics != nullptr ? physics->settings() : defaults;
}

int MaskOf(const PhysicsSettings& settings, std::string_view name) {
    if (std::optional<int> layer = settings.LayerIndex(name)) {
        // Shifting an unsigned 1 keeps layer 31 within range; the cast then gives a negative int.
        return static_cast<int>(1u << *layer);
    }
    Log::Error("no physics layer named \"" + std::string(name) + "\" (layers are defined in physics.json)");
    return 0;
}

} // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    const PhysicsSettings& settings = CurrentSettings();
    int mask = 0;
    for (std::string_view name : layerNames) {
        mask |= MaskOf(settings, name);
    }
    return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& layerNames) {
    const PhysicsSettings& settings = CurrentSettings();
    int mask = 0;
    for (const std::string& name : layerNames) {
        mask |= MaskOf(settings, name);
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view layerName) {
    return CurrentSettings().LayerIndex(layerName).value_or(-1);
}

std::string LayerMask::LayerToName(int layer) {
    return CurrentSettings().LayerName(layer);
}

int LayerMask::DefaultRaycastLayers() {
    std::optional<int> ignored = CurrentSettings().LayerIndex("IgnoreRaycast");
    // With "IgnoreRaycast" on layer 2 this is ~4, or -5: every bit but bit 2.
    return ignored ? static_cast<int>(~(1u << *ignored)) : EVERYTHING;
}

void FieldCodec<LayerMask>::Read(const Json& v, LayerMask& out, LoadContext& ctx) {
    if (!FieldReaders::IsArray(v)) {
        int mask = out.value;
        FieldReaders::Read(v, mask, ctx);
        out = mask;
        return;
    }
    int mask = 0;
    World* world = World::Current();
    ctx.ForEachElement(v, [&](const Json& element) {
        std::string name;
        FieldReaders::Read(element, name, ctx);
        std::optional<int> layer = world != nullptr ? world->content().ResolveLayer(name) : std::nullopt;
        if (!layer) {
            ctx.Error("unknown layer \"" + name + "\"");
            // Leaves just this element; the later names are still read.
            return;
        }
        mask |= 1 << *layer;
    });
    // The list replaces the old mask rather than adding to it, so an empty list gives 0.
    out = mask;
}
