/*
 * Turns a World into a RenderFrame. A walk down the entity tree files mesh surfaces straight into
 * the frame and queues cameras, canvases, shadow casters and the sprites, labels, trails and
 * particles. Collect then sets up the camera, adds the roads, sorts see-through meshes, lays the
 * shadows, builds the queued geometry and appends the canvases. That order matters: depths and
 * camera-facing shapes need the camera, and shadows need the roads in the opaque list.
 * AddScreenRect and AddScreenText add to the screen layer, so they must come after Collect, which
 * clears the frame.
 */
#include "app/frame/SceneCollector.h"

#include "app/frame/GlyphAtlas.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldMatrix.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// Surfaces this see-through or less are drawn in the sorted pass.
constexpr float OPAQUE_ALPHA = 0.999f;
// The sky's horizon is the background colour lightened this far towards white.
constexpr float HORIZON_LIGHTEN = 0.55f;
constexpr float SHADOW_ALPHA = 0.38f;
// In world units above the ground, so that the blob is not coplanar with the surface it lies on.
constexpr float SHADOW_LIFT = 0.02f;
// Used when a caster has no mesh of its own to measure.
constexpr float DEFAULT_SHADOW_RADIUS = 0.6f;
const Color MISSING_MATERIAL_COLOR{0.8f, 0.8f, 0.8f, 1.0f};
// A camera's own default, for frames without one.
const Color DEFAULT_BACKGROUND{0.19f, 0.30f, 0.47f, 1.0f};

// Places a point of the matrix's local z = 0 plane; flat shapes such as sprites, glyphs and images
// get their corners this way.
Vector3 Point(const Matrix4x4& m, float x, float y) {
    return m.MultiplyPoint3x4({x, y, 0.0f});
}

// The renderer resolves the colour if its property block or the material defines the name;
// `fallback` stands in when neither does.
Color PropertyColor(const Renderer& renderer, const Material& material, int slot, std::string_view name,
                    Color fallback) {
    if (renderer.propertyBlock().HasColor(name) || material.HasProperty(name)) {
        return renderer.ResolvedColor(slot, name);
    }
    return fallback;
}

// World-space bounds of a mesh placed by `model`.
void Bounds(const Mesh& mesh, const Matrix4x4& model, Vector3& min, Vector3& max) {
    Vector3 lo = mesh.boundsMin();
    Vector3 hi = mesh.boundsMax();
    min = Vector3(1e30f, 1e30f, 1e30f);
    max = Vector3(-1e30f, -1e30f, -1e30f);
    // The bits of `corner` pick low or high per axis: 5 (binary 101) is high x, low y, high z. All
    // eight are needed because a rotation can make any of them the extreme one. The result is a
    // box around the turned box, so it can be larger than the mesh itself.
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        Vector3 w = model.MultiplyPoint3x4(p);
        min = Vector3::Min(min, w);
        max = Vector3::Max(max, w);
    }
}

// Climbs the parents starting from the entity itself, so an entity counts as being under itself.
bool IsUnder(const Entity& entity, const Entity& ancestor) {
    for (const Transform* t = &entity.transform(); t != nullptr; t = t->parent()) {
        if (&t->entity() == &ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

SceneCollector::SceneCollector(GlyphAtlas& atlas) : atlas_(atlas), layout_(atlas) {}

// The match is exact and case-sensitive; any other name is shaded as Lit.
SurfaceShader SceneCollector::ShaderFor(std::string_view shaderName) {
    if (shaderName == "Unlit") {
        return SurfaceShader::Unlit;
    }
    if (shaderName == "Crack") {
        return SurfaceShader::Crack;
    }
    if (shaderName == "Road") {
        return SurfaceShader::Road;
    }
    return SurfaceShader::Lit;
}

void SceneCollector::Collect(World& world, RenderFrame& frame) {
    frame.Clear();
    frame.screenSize = world.screenSize();
    // These lists hold bare pointers into the World from the previous call, which may be gone by
    // now, so they are emptied before the walk.
    cameras_.clear();
    canvases_.clear();
    casters_.clear();
    pending_.clear();
    volume_ = nullptr;

    for (Transform* root : world.roots()) {
        Visit(root->entity(), Matrix4x4::identity, frame);
    }
    // Comes before the volume settings, which read hasCamera and the near plane.
    SetUpCamera(frame);
    if (volume_ != nullptr) {
        frame.vignette = volume_->vignette() ? std::clamp(volume_->vignetteIntensity(), 0.0f, 1.0f) : 0.0f;
        frame.depthOfField = volume_->depthOfField() && frame.hasCamera;
        // The focus is kept at or beyond the near plane: 0.1 with a near plane of 0.3 becomes 0.3.
        frame.focusDistance = std::max(volume_->focusDistance(), frame.nearClip);
    }

    // Roads join the opaque list before AddShadows runs, so that a shadow can fall on them. Their
    // owner stays null, which keeps them from being taken for part of a caster.
    roads_.clear();
    for (const RoadSource& source : roadSources_) {
        source(world, roads_);
    }
    for (const RoadSurface& road : roads_) {
        if (!road.mesh) {
            continue;
        }
        MeshDraw draw;
        draw.mesh = road.mesh;
        draw.model = road.model;
        draw.baseColor = road.color;
        draw.shader = SurfaceShader::Road;
        frame.opaque.push_back(std::move(draw));
    }

    // Without a camera there is no depth to sort by and nothing to face, so shadows and queued
    // items are left out; the canvases further down are still added.
    if (frame.hasCamera) {
        for (MeshDraw& draw : frame.transparent) {
            draw.depth = Depth(frame, draw.model.GetPosition());
        }
        // Larger depth first. The stable sort keeps equal depths in collection order, so their
        // order does not change from frame to frame without cause.
        std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });

        // Shadows go in ahead of the queued items, so after the stable sort a blob is still drawn
        // beneath an item of the same depth.
        AddShadows(frame);
        for (const Pending& item : pending_) {
            const float depth = Depth(frame, item.model.GetPosition());
            switch (item.kind) {
            case Pending::Kind::Sprite: {
                auto& sprite = static_cast<SpriteRenderer&>(*item.component);
                Vector2 half = sprite.size() * 0.5f;
                Vector3 corners[4] = {Point(item.model, -half.x, -half.y), Point(item.model, half.x, -half.y),
                                      Point(item.model, half.x, half.y), Point(item.model, -half.x, half.y)};
                // A flip swaps the two ends of an axis: flipX gives uvMin.x = 1 and uvMax.x = 0.
                Vector2 uvMin{sprite.flipX() ? 1.0f : 0.0f, sprite.flipY() ? 1.0f : 0.0f};
                Vector2 uvMax{1.0f - uvMin.x, 1.0f - uvMin.y};
                frame.world.Begin(sprite.sprite(), depth);
                frame.world.Quad(corners, uvMin, uvMax, sprite.color(), FillMode::Sprite);
                break;
            }
            case Pending::Kind::Label: {
                auto& label = static_cast<TextLabel&>(*item.component);
                Vector2 box = label.size();
                // The label's box is centred on its entity, while text is laid out from the box's
                // lower-left corner. For a 4 by 1 box the layout origin moves to (-2, -0.5).
                Matrix4x4 boxToWorld =
                    item.model * Matrix4x4::Translate({-box.x * 0.5f, -box.y * 0.5f, 0.0f});
                frame.world.Begin(nullptr, depth);
                AddText(frame.world, label.text(), label.fontSize(), box, label.alignment(), false,
                        boxToWorld, label.color());
                break;
            }
            case Pending::Kind::Trail: {
                auto& trail = static_cast<TrailRenderer&>(*item.component);
                const auto& points = trail.points();
                const Vector3 here = item.model.GetPosition();
                // The entity's present position is added as the newest point, so a single stored
                // point already gives one segment and an empty trail gives none.
                const size_t count = points.size() + 1;
                if (count < 2) {
                    break;
                }
                Color tint = Color::white;
                if (const Material* m = trail.DrawnMaterial(0)) {
                    tint = PropertyColor(trail, *m, 0, Material::BASE_COLOR, Color::white);
                }
                frame.world.Begin(nullptr, depth);
                auto at = [&](size_t i) { return i < points.size() ? points[i].position : here; };
                Vector3 previousLeft;
                Vector3 previousRight;
                Color previousColor;
                for (size_t i = 0; i < count; ++i) {
                    // Oldest (0) carries the end values, newest (1) the start values.
                    float t = static_cast<float>(i) / static_cast<float>(count - 1);
                    // With four stored points count is 5, so t runs 0, 0.25, 0.5, 0.75, 1. An end
                    // width of 0 and a start width of 1 make the second oldest point 0.25 wide.
                    float width = trail.endWidth() + (trail.startWidth() - trail.endWidth()) * t;
                    Color color = Color::Lerp(trail.endColor(), trail.startColor(), t) * tint;
                    // Taken between the two neighbours, or to the single neighbour at either end,
                    // so that joined segments share one edge at each point.
                    Vector3 along = at(std::min(i + 1, count - 1)) - at(i > 0 ? i - 1 : 0);
                    // Perpendicular to both the trail and the line to the camera, which turns the
                    // ribbon's flat side towards the viewer.
                    Vector3 side =
                        Vector3::Cross(along, frame.cameraPosition - at(i)).normalized() * (width * 0.5f);
                    Vector3 left = at(i) - side;
                    Vector3 right = at(i) + side;
                    // The first point only sets the starting edge; each later one closes a quad of
                    // two triangles, with the colours blending from edge to edge.
                    if (i > 0) {
                        Vector3 a[3] = {previousLeft, previousRight, right};
                        Color ca[3] = {previousColor, previousColor, color};
                        frame.world.Triangle(a, ca, FillMode::Solid);
                        Vector3 b[3] = {previousLeft, right, left};
                        Color cb[3] = {previousColor, color, color};
                        frame.world.Triangle(b, cb, FillMode::Solid);
                    }
                    previousLeft = left;
                    previousRight = right;
                    previousColor = color;
                }
                break;
            }
            case Pending::Kind::Particles: {
                auto& system = static_cast<ParticleSystem&>(*item.component);
                FillMode mode = system.sprite() ? FillMode::Sprite : FillMode::Dot;
                // The whole system is one run with one depth, taken from its entity's position;
                // its particles stay in list order among themselves.
                frame.world.Begin(system.sprite(), depth);
                for (const Particle& p : system.particles()) {
                    Vector3 centre = system.WorldPosition(p);
                    float half = system.WorldSize(p) * 0.5f;
                    // Built on the camera's own right and up axes, so each particle is a square
                    // parallel to the screen.
                    Vector3 r = frame.cameraRight * half;
                    Vector3 u = frame.cameraUp * half;
                    Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
                    frame.world.Quad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, p.color, mode);
                }
                break;
            }
            }
        }
        // Only the runs move; each keeps its `first` and `count`, so the vertices can stay where
        // they are. Afterwards the last run need not be the newest, so adding more geometry to
        // this layer takes a new Begin first.
        std::stable_sort(frame.world.draws.begin(), frame.world.draws.end(),
                         [](const FreeDraw& a, const FreeDraw& b) { return a.depth > b.depth; });
    }

    for (const Canvas* canvas : canvases_) {
        AddCanvas(*canvas, frame);
    }
}

void SceneCollector::Visit(Entity& entity, const Matrix4x4& parent, RenderFrame& frame) {
    // Returning here skips the whole branch, children included.
    if (entity.destroyed() || !entity.activeInHierarchy()) {
        return;
    }
    const Transform& t = entity.transform();
    // The parent's matrix is handed down, so each entity costs one local matrix and one product
    // instead of a climb to the root.
    Matrix4x4 model = parent * Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    // A root canvas ends the walk for its branch, whether or not it is enabled. AddCanvas gathers
    // its graphics later, and other components below it, such as meshes, are not collected.
    if (const Canvas* canvas = entity.GetComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas()) {
        if (canvas->isActiveAndEnabled()) {
            canvases_.push_back(canvas);
        }
        return;
    }
    CollectComponents(entity, model, frame);
    for (Transform* child : t.children()) {
        Visit(child->entity(), model, frame);
    }
}

void SceneCollector::CollectComponents(Entity& entity, const Matrix4x4& model, RenderFrame& frame) {
    // Recorded even when the entity has no mesh; the position decides where the shadow falls.
    if (entity.CompareTag("Player")) {
        casters_.push_back({&entity, model.GetPosition()});
    }
    for (const auto& owned : entity.components()) {
        Component* component = owned.get();
        if (!component->isActiveAndEnabled()) {
            continue;
        }
        if (auto* renderer = dynamic_cast<MeshRenderer*>(component)) {
            std::shared_ptr<const Mesh> mesh = renderer->mesh();
            if (!mesh) {
                continue;
            }
            // The determinant is negative when an odd number of axes is flipped: scale (-1, 1, 1)
            // mirrors, (-1, -1, 1) does not.
            const bool mirrored = model.determinant() < 0.0f;
            // At least one pass, so that a mesh without materials still shows, in the substitute
            // colour. Empty slots after the first draw nothing.
            const int slots = std::max(1, renderer->materialCount());
            for (int slot = 0; slot < slots; ++slot) {
                const Material* material = renderer->DrawnMaterial(slot);
                MeshDraw draw;
                draw.mesh = mesh;
                draw.model = model;
                draw.mirrored = mirrored;
                draw.owner = &entity;
                if (material == nullptr) {
                    if (slot > 0) {
                        continue;
                    }
                    draw.baseColor = MISSING_MATERIAL_COLOR;
                    frame.opaque.push_back(std::move(draw));
                    continue;
                }
                draw.shader = ShaderFor(material->shader());
                draw.baseColor =
                    PropertyColor(*renderer, *material, slot, Material::BASE_COLOR, Color::white);
                draw.emission =
                    PropertyColor(*renderer, *material, slot, Material::EMISSION_COLOR, Color::black);
                draw.crackAlpha = renderer->ResolvedFloat(slot, "_Alpha");
                draw.texture = material->GetTexture(Material::MAIN_TEX);
                draw.textureOffset = renderer->ResolvedTextureOffset(slot, Material::MAIN_TEX);
                draw.textureScale = material->GetTextureScale(Material::MAIN_TEX);
                // Cracks are sorted out first, whatever their base colour's alpha. For the rest
                // alpha comes before the slot: 0.5 goes to the sorted list even in slot 1, 0 is
                // dropped, and a solid surface is opaque in slot 0 and an overlay in later slots.
                if (draw.shader == SurfaceShader::Crack) {
                    // Cracks that do not show cost nothing.
                    if (draw.crackAlpha > 0.0f) {
                        frame.overlays.push_back(std::move(draw));
                    }
                } else if (draw.baseColor.a < OPAQUE_ALPHA) {
                    if (draw.baseColor.a > 0.0f) {
                        frame.transparent.push_back(std::move(draw));
                    }
                } else if (slot > 0) {
                    frame.overlays.push_back(std::move(draw));
                } else {
                    frame.opaque.push_back(std::move(draw));
                }
            }
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(component)) {
            // Queued rather than built, since the camera may not have been visited yet.
            if (sprite->sprite()) {
                pending_.push_back({Pending::Kind::Sprite, sprite, model});
            }
        } else if (auto* label = dynamic_cast<TextLabel*>(component)) {
            if (!label->text().empty()) {
                pending_.push_back({Pending::Kind::Label, label, model});
            }
        } else if (auto* trail = dynamic_cast<TrailRenderer*>(component)) {
            // Queued without an emptiness check; Collect skips a trail that has no stored points.
            pending_.push_back({Pending::Kind::Trail, trail, model});
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(component)) {
            if (particles->particleCount() > 0) {
                pending_.push_back({Pending::Kind::Particles, particles, model});
            }
        } else if (auto* camera = dynamic_cast<Camera*>(component)) {
            cameras_.push_back(camera);
        } else if (auto* volume = dynamic_cast<PostProcessVolume*>(component)) {
            // The first active volume in tree order wins, and later ones are ignored.
            if (volume_ == nullptr) {
                volume_ = volume;
            }
        }
    }
}

// Prefers the first camera tagged MainCamera, then the first one collected. The sky colours are
// set even when there is no camera, but the view, projection and axes are not, so readers must
// check hasCamera before using them.
void SceneCollector::SetUpCamera(RenderFrame& frame) {
    Camera* chosen = nullptr;
    for (Camera* camera : cameras_) {
        if (camera->entity().CompareTag("MainCamera")) {
            chosen = camera;
            break;
        }
    }
    if (chosen == nullptr && !cameras_.empty()) {
        chosen = cameras_.front();
    }
    Color background = chosen != nullptr ? chosen->backgroundColor() : DEFAULT_BACKGROUND;
    frame.skyTop = background.WithAlpha(1.0f);
    // A background channel of 0.2 becomes 0.2 + 0.8 * 0.55 = 0.64 at the horizon.
    frame.skyHorizon = Color::Lerp(background, Color::white, HORIZON_LIGHTEN).WithAlpha(1.0f);
    if (chosen == nullptr) {
        return;
    }
    const Transform& t = chosen->transform();
    frame.hasCamera = true;
    frame.view = chosen->ViewMatrix();
    frame.projection = chosen->ProjectionMatrix();
    frame.cameraPosition = t.position();
    frame.cameraForward = t.forward();
    frame.cameraRight = t.right();
    frame.cameraUp = t.up();
    frame.nearClip = chosen->nearClipPlane();
    frame.farClip = chosen->farClipPlane();
}

// Measured along the view direction, not in a straight line: from a camera at the origin facing
// +Z, the point (3, 0, 4) has depth 4, not 5. Points behind the camera come out negative.
float SceneCollector::Depth(const RenderFrame& frame, Vector3 position) const {
    return Vector3::Dot(position - frame.cameraPosition, frame.cameraForward);
}

void SceneCollector::AddShadows(RenderFrame& frame) {
    for (const Caster& caster : casters_) {
        // The blob is as wide as the caster's own meshes and lies on the highest other surface
        // under it: the road, or whatever stands on it.
        float radius = 0.0f;
        float ground = 0.0f;
        bool hasGround = false;
        // Overlays are left out because an extra material slot has the same mesh and placement as
        // the entity's first one.
        for (const std::vector<MeshDraw>* list : {&frame.opaque, &frame.transparent}) {
            for (const MeshDraw& draw : *list) {
                Vector3 min;
                Vector3 max;
                Bounds(*draw.mesh, draw.model, min, max);
                // The caster's own meshes, children included, set the radius and cannot be its
                // ground. A box 2 wide and 1 deep gives a radius of 1.
                if (draw.owner != nullptr && IsUnder(*draw.owner, *caster.entity)) {
                    radius = std::max(radius, 0.5f * std::max(max.x - min.x, max.z - min.z));
                    continue;
                }
                // Ground is judged by world bounds, not by triangles: the caster must be within
                // the box in X and Z and above its top. At height 2 over tops at 0 and 0.5, the
                // ground is 0.5.
                bool below = min.x <= caster.position.x && caster.position.x <= max.x &&
                             min.z <= caster.position.z && caster.position.z <= max.z &&
                             max.y < caster.position.y;
                // The flag is needed because `ground` starts at 0, and a first surface lying below
                // 0 must still be accepted.
                if (below && (!hasGround || max.y > ground)) {
                    ground = max.y;
                    hasGround = true;
                }
            }
        }
        // With nothing underneath, the caster gets no shadow.
        if (!hasGround) {
            continue;
        }
        // A caster 10 wide would give a radius of 5 and is held to 3.
        radius = std::clamp(radius > 0.0f ? radius : DEFAULT_SHADOW_RADIUS, 0.3f, 3.0f);
        Vector3 c{caster.position.x, ground + SHADOW_LIFT, caster.position.z};
        Vector3 corners[4] = {c + Vector3(-radius, 0.0f, -radius), c + Vector3(radius, 0.0f, -radius),
                              c + Vector3(radius, 0.0f, radius), c + Vector3(-radius, 0.0f, radius)};
        frame.world.Begin(nullptr, Depth(frame, c));
        frame.world.Quad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, Color(0.0f, 0.0f, 0.0f, SHADOW_ALPHA),
                         FillMode::Blob);
    }
}

void SceneCollector::AddText(FreeLayer& layer, std::string_view text, float fontSize, Vector2 boxSize,
                             TextAlignment alignment, bool wrap, const Matrix4x4& boxToWorld, Color color) {
    // Negated so that a NaN size is refused too. The glyphs extend the layer's last run, so the
    // caller must have called Begin, without a texture, beforehand.
    if (!(fontSize > 0.0f) || color.a <= 0.0f) {
        return;
    }
    layout_.Layout(text, fontSize, boxSize, alignment, wrap, glyphs_);
    for (const GlyphQuad& g : glyphs_) {
        Vector3 corners[4] = {Point(boxToWorld, g.min.x, g.min.y), Point(boxToWorld, g.max.x, g.min.y),
                              Point(boxToWorld, g.max.x, g.max.y), Point(boxToWorld, g.min.x, g.max.y)};
        // The atlas is stored top row first: a glyph's bottom edge is its larger row.
        layer.Quad(corners, {g.atlasMin.x, g.atlasMax.y}, {g.atlasMax.x, g.atlasMin.y}, color,
                   FillMode::Glyph);
    }
}

// Graphics are appended in the order the canvas hands them over and are not sorted, so a later one
// covers an earlier one; the depth of 0 carries no meaning here.
void SceneCollector::AddCanvas(const Canvas& canvas, RenderFrame& frame) {
    graphics_.clear();
    canvas.CollectGraphics(graphics_);
    for (Graphic* graphic : graphics_) {
        if (!graphic->drawsGeometry()) {
            continue;
        }
        RectTransform* rect = graphic->rectTransform();
        if (rect == nullptr) {
            continue;
        }
        Color color = graphic->finalColor();
        if (color.a <= 0.0f) {
            continue;
        }
        Rect r = rect->rect();
        // Visit stopped at the canvas and passed no matrix down, so each graphic's placement is
        // worked out from its transform.
        Matrix4x4 model = WorldMatrix::Of(graphic->transform());
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            Vector3 corners[4] = {Point(model, r.xMin(), r.yMin()), Point(model, r.xMax(), r.yMin()),
                                  Point(model, r.xMax(), r.yMax()), Point(model, r.xMin(), r.yMax())};
            // An image without a sprite becomes a plain rectangle in its colour.
            frame.screen.Begin(image->sprite(), 0.0f);
            frame.screen.Quad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, color,
                              image->sprite() ? FillMode::Sprite : FillMode::Solid);
        } else if (auto* text = dynamic_cast<Text*>(graphic)) {
            frame.screen.Begin(nullptr, 0.0f);
            // The rectangle's lower-left corner becomes the layout origin. Canvas text wraps at
            // the box width, unlike world labels.
            AddText(frame.screen, text->text(), static_cast<float>(text->fontSize()), r.size(),
                    text->alignment(), true, model * Matrix4x4::Translate({r.xMin(), r.yMin(), 0.0f}), color);
        }
    }
}

// Corners are in logical pixels with Y up. The rectangle covers whatever the screen layer already
// holds.
void SceneCollector::AddScreenRect(RenderFrame& frame, Vector2 min, Vector2 max, Color color) {
    Vector3 corners[4] = {
        {min.x, min.y, 0.0f}, {max.x, min.y, 0.0f}, {max.x, max.y, 0.0f}, {min.x, max.y, 0.0f}};
    frame.screen.Begin(nullptr, 0.0f);
    frame.screen.Quad(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, color, FillMode::Solid);
}

// `min` and `max` are the box's lower-left and upper-right corners; the text wraps inside their
// width and is aligned within the box.
void SceneCollector::AddScreenText(RenderFrame& frame, std::string_view text, float fontSize, Vector2 min,
                                   Vector2 max, TextAlignment alignment, Color color) {
    frame.screen.Begin(nullptr, 0.0f);
    AddText(frame.screen, text, fontSize, max - min, alignment, true,
            Matrix4x4::Translate({min.x, min.y, 0.0f}), color);
}
