#pragma once
// Gathers what a World shows into a RenderFrame, reading only the engine's rendering, UI and
// particle models (no GL here, so it is tested headless):
// - the main camera: the active, enabled camera tagged "MainCamera", else the first in tree
//   order; its background colour is the top of the sky;
// - mesh renderers, one draw per material slot: slot 0 is the surface, later slots are drawn
//   over it (crack overlays); a slot's colour, emission, "_Alpha" and "_MainTex" offset come
//   through the renderer's override block; surfaces whose colour is see-through are sorted;
// - sprites, 3D text labels, trails and particles as camera-sorted free triangles, and a soft
//   blob shadow on the ground under each entity tagged "Player" (the craft);
// - road surfaces from the road sources (the level's path as a ribbon);
// - the vignette and the depth of field of the first active post-processing volume (a focus
//   distance nearer than the camera's near clip is taken as the near clip);
// - every root canvas, its images and texts in tree order, on the screen layer.
// Only what is active in the hierarchy and enabled is drawn. Entities under a root canvas
// belong to the screen layer alone.
//
// Material shader names pick the surface: "Unlit", "Crack", "Road", and anything else "Lit".

#include "app/frame/RenderFrame.h"
#include "app/frame/TextLayout.h"
#include "platform/ui/TextAlignment.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class Camera;
class Canvas;
class Component;
class Entity;
class GlyphAtlas;
class Graphic;
class PostProcessVolume;
class World;

struct RoadSurface {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 model;
    Color color{0.32f, 0.34f, 0.38f, 1.0f};
};

// Adds the road surfaces of the current scene; called once per frame.
using RoadSource = std::function<void(World&, std::vector<RoadSurface>&)>;

class SceneCollector {
public:
    explicit SceneCollector(GlyphAtlas& atlas);

    void AddRoadSource(RoadSource source) { roadSources_.push_back(std::move(source)); }

    // Fills `frame` (cleared first) with what `world` shows on a screen of world.screenSize().
    void Collect(World& world, RenderFrame& frame);

    // For the front end's own overlays, on top of everything collected so far. Rectangles are
    // in logical pixels.
    void AddScreenRect(RenderFrame& frame, Vector2 min, Vector2 max, Color color);
    void AddScreenText(RenderFrame& frame, std::string_view text, float fontSize, Vector2 min, Vector2 max,
                       TextAlignment alignment, Color color);

    static SurfaceShader ShaderFor(std::string_view shaderName);

private:
    struct Caster {
        Entity* entity;
        Vector3 position;
    };

    void Visit(Entity& entity, const Matrix4x4& parent, RenderFrame& frame);
    void CollectComponents(Entity& entity, const Matrix4x4& model, RenderFrame& frame);
    void SetUpCamera(RenderFrame& frame);
    void AddCanvas(const Canvas& canvas, RenderFrame& frame);
    void AddShadows(RenderFrame& frame);
    float Depth(const RenderFrame& frame, Vector3 position) const;
    void AddText(FreeLayer& layer, std::string_view text, float fontSize, Vector2 boxSize,
                 TextAlignment alignment, bool wrap, const Matrix4x4& boxToWorld, Color color);

    GlyphAtlas& atlas_;
    TextLayout layout_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<RoadSource> roadSources_;
    std::vector<RoadSurface> roads_;

    // Gathered during the walk, used once it is over (the camera is known only then).
    std::vector<Camera*> cameras_;
    std::vector<const Canvas*> canvases_;
    std::vector<Caster> casters_;
    struct Pending {
        enum class Kind { Sprite, Label, Trail, Particles } kind;
        Component* component;
        Matrix4x4 model;
    };
    std::vector<Pending> pending_;
    std::vector<Graphic*> graphics_;
    const PostProcessVolume* volume_ = nullptr;
};
