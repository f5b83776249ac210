#pragma once
// Everything one frame draws, gathered from the World by SceneCollector and drawn by
// GlRenderer: plain data, no GL, reused from frame to frame so a steady frame allocates
// nothing. Positions are world units for the scene and logical pixels for the screen layer.

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class Entity;
class Mesh;
class Sprite;

// How a mesh surface is shaded, from its material's shader name.
enum class SurfaceShader : uint8_t {
    // Flat-lit colour (times the "_MainTex" texture) plus "_EmissionColor".
    Lit,
    // The colour as it is, no light (still fogged).
    Unlit,
    // Only the cracks, in "_BaseColor", showing as much as "_Alpha" (0 none .. 1 full); the rest
    // of the surface is see-through, so a crack material sits on top of the piece's own.
    Crack,
    // Lit, with painted edge lines and a dashed centre line along the texture's V direction.
    Road,
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Sprite> texture;
    Matrix4x4 model;
    Color baseColor = Color::white;
    Color emission = Color::black;
    Vector2 textureOffset;
    Vector2 textureScale{1.0f, 1.0f};
    float crackAlpha = 0.0f;
    SurfaceShader shader = SurfaceShader::Lit;
    // A mirroring placement (negative scale) turns the triangles' winding around.
    bool mirrored = false;
    // Distance in front of the camera, for drawing see-through things back to front.
    float depth = 0.0f;
    // The entity drawn, valid for the frame only; null for surfaces of the front end's own.
    const Entity* owner = nullptr;
};

// How a vertex of the free-form layers is coloured; the numbers are what the shader sees.
enum class FillMode : uint8_t {
    Solid = 0,
    // The texture times the colour.
    Sprite = 1,
    // A glyph of the font atlas (texture coordinates in atlas pixels).
    Glyph = 2,
    // A round dot with a crisp edge (particles without a sprite).
    Dot = 3,
    // A soft round blob fading to nothing at its rim (the shadow under the craft).
    Blob = 4,
};

struct FreeVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float mode;
};

// A run of triangles (three vertices each) drawn in one go.
struct FreeDraw {
    std::shared_ptr<const Sprite> texture;
    uint32_t first = 0;
    uint32_t count = 0;
    float depth = 0.0f;
};

// Triangles in a vertex list, cut into runs by texture.
struct FreeLayer {
    std::vector<FreeVertex> vertices;
    std::vector<FreeDraw> draws;

    void Clear() {
        vertices.clear();
        draws.clear();
    }
    // Starts a run (kept separate for sorting) with a texture, or none.
    void Begin(std::shared_ptr<const Sprite> texture, float depth);
    // Appends a quad, corners in order lower-left, lower-right, upper-right, upper-left, with
    // texture coordinates given for the lower-left and upper-right corners.
    void Quad(const Vector3 corners[4], Vector2 uvMin, Vector2 uvMax, Color color, FillMode mode);
    void Triangle(const Vector3 p[3], const Color c[3], FillMode mode);
};

struct RenderFrame {
    Vector2 screenSize{1080.0f, 1920.0f};

    // Without a camera only the sky and the screen layer are drawn.
    bool hasCamera = false;
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 cameraPosition;
    Vector3 cameraForward{0.0f, 0.0f, 1.0f};
    Vector3 cameraRight{1.0f, 0.0f, 0.0f};
    Vector3 cameraUp{0.0f, 1.0f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // The sky fades from `skyHorizon` at eye level to `skyTop` straight up; fog fades to the
    // horizon colour.
    Color skyTop;
    Color skyHorizon;
    float vignette = 0.0f;
    // Blur by distance from the camera: sharp near `focusDistance` (world units along the view),
    // softer the further from it.
    bool depthOfField = false;
    float focusDistance = 10.0f;

    std::vector<MeshDraw> opaque;
    // Drawn over the opaque surfaces they share (extra material slots), in collection order.
    std::vector<MeshDraw> overlays;
    // See-through meshes, back to front.
    std::vector<MeshDraw> transparent;
    // Sprites, labels, trails, particles and shadows, back to front.
    FreeLayer world;
    // The UI canvases and any overlay of the front end's own, in drawing order.
    FreeLayer screen;

    void Clear();
};
