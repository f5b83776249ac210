#pragma once
// Draws a RenderFrame with OpenGL into a rectangle of the framebuffer that is bound: the opaque
// surfaces (instanced: one draw per mesh and look however many times it stands in view,
// nearest first so hidden pixels are rejected before they are shaded), the sky where nothing
// stands, the overlays on the surfaces (cracks), the see-through surfaces and the free
// triangles of the world back to front, the depth of field, then the screen layer (the UI
// canvases) on top, sharp, in its own order. The vignette is no pass of its own: everything
// of the scene darkens its colour by it as it is drawn, so the blur works on the darkened
// picture as it would on one darkened afterwards. The look is low-poly and flat-lit:
// one directional light with ambient, distance fog fading to the sky's horizon colour.
//
// With depth of field the scene is drawn where GlDepthOfField can read its colour and depth:
// into the caller's target itself with DrawInto, else into a target of the pass's own that is
// then copied into the rectangle (for a picture of a phone's full size and larger, a target of
// half the size, finished with its blur at that size and stretched over it; the screen layer
// is drawn at full size after). Without it (switched off, no volume, no camera) the scene is
// drawn straight into the rectangle. Meshes wholly outside the view are not drawn, and spheres
// small on the screen are drawn with fewer facets.
//
// Needs a current GL context from Init to destruction. Textures, meshes and the glyph atlas are
// uploaded on first use and kept.

#include "app/frame/Letterbox.h"
#include "app/frame/RenderFrame.h"
#include "app/render/Gl.h"
#include "app/render/GlDepthOfField.h"
#include "app/render/GlMeshCache.h"
#include "app/render/GlShader.h"
#include "app/render/GlTextureCache.h"
#include "app/render/OffscreenTarget.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class GlProgramCache;
class GlyphAtlas;

class GlRenderer {
public:
    explicit GlRenderer(GlyphAtlas& atlas);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the programs and buffers; with a `programCache` file, through a GlProgramCache
    // kept there (where the driver hands out program binaries). False with the reason in
    // `error`.
    bool Init(std::string& error, const std::filesystem::path& programCache = {});
    // Set before Init: Init then builds no program, each is built when a draw first needs it
    // (a window's first frame waits only for its own), and BuildPrograms builds the rest. A
    // program that fails to build then leaves its draws out until BuildPrograms tells why.
    void SetProgramsOnDemand(bool onDemand) { programsOnDemand_ = onDemand; }
    // Builds every program not built yet and writes the program cache. False with the reason
    // the first program that failed gave.
    bool BuildPrograms(std::string& error);
    // Programs built so far (the depth of field's not counted).
    int programsBuilt() const { return programsBuilt_; }
    // With a sharp first frame the very first Draw leaves the depth of field out: the driver
    // then prepares only the programs and states the rest of the first picture needs, and
    // the blur's come with the second (for a window, where the first frame should show soon).
    // That frame also draws its screen layer's sprites and text with the world's programs,
    // fog and vignette set to nothing: the same pixels, one set-up routine fewer to prepare.
    void SetSharpFirstFrame(bool sharp) { sharpFirstFrame_ = sharp; }
    // Programs the last Init loaded from the cache instead of building them.
    int programsFromCache() const { return programsFromCache_; }

    // Draws, into `viewport` of the window (where its first frame will go), a frame that has
    // the driver prepare the programs, and the states they are drawn in, that a game's first
    // screen needs (a software rasteriser compiles each pair at its first draw, 5 to 10 ms):
    // done on another thread while the game makes that frame, its first draw then finds them
    // ready. The whole window is cleared, as the first frame clears it or its viewport (a clear
    // of all of a framebuffer is the driver's own; one of part of it is drawn, and prepared like
    // any draw), the sky covers the viewport, and the surfaces and sprites are a pixel or so
    // each. Reads nothing of the atlas. The frame drawn after covers those pixels.
    void Rehearse(Letterbox::PixelRect viewport);
    // Has the pixels of the first frame's sprites made on other threads, without GL: callable
    // while Rehearse holds the context on another thread (the first Draw calls it otherwise).
    void PrepareFirstFrame(const RenderFrame& frame);

    // Draws into `viewport` of the bound framebuffer (pixels, origin lower-left); only that
    // rectangle is touched, and that framebuffer is bound again afterwards.
    void Draw(const RenderFrame& frame, Letterbox::PixelRect viewport);
    // A window's frame: clears the window's framebuffer (`drawable` pixels) to black and draws
    // the frame's logical screen into it, letterboxed.
    void DrawToWindow(const RenderFrame& frame, Vector2 drawable);
    // Draws the whole of `target` (which it binds), whose colour and depth textures the depth
    // of field then works on directly: no copy of the picture.
    void DrawInto(const RenderFrame& frame, const OffscreenTarget& target);

    // The passes of a frame in their order. The renderer draws them up to the one set here
    // (all by default); the render benchmark times each by what it adds.
    enum class Pass { Clear, Scene, DepthOfField, Composite, Screen };
    void SetLastPass(Pass last) { lastPass_ = last; }

    // Meshes uploaded so far, for tests of the instancing.
    int meshesUploaded() const { return meshes_.size(); }
    // Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }
    // Whether the last Draw blurred by depth of field.
    bool blurred() const { return blurred_; }

private:
    enum class BuildState { Unbuilt, Built, Failed };
    // One variant of the surface or free program, with its uniforms (-1 for those it lacks), and
    // what it is built from.
    struct Variant {
        GlShader shader;
        const char* name = nullptr;
        const char* vertex = nullptr;
        const char* fragment = nullptr;
        std::string header;
        BuildState state = BuildState::Unbuilt;
        GLint viewProjection = -1, texture = -1, atlas = -1, atlasSize = -1, eye = -1, lightDirection = -1,
              lightColor = -1, ambient = -1, fogColor = -1, fogFactor = -1, vignette = -1, vignettePixel = -1,
              focusDistance = -1, circleInAlpha = -1;
    };
    // A surface to draw, after culling: where its instance data sits and how far it is.
    struct Visible {
        uint32_t draw;
        float distance;
        // The draw's own mesh, or a coarser one where it is small on the screen.
        const std::shared_ptr<const Mesh>* mesh;
    };
    struct Batch {
        uint32_t first;
        uint32_t count;
        float nearest;
    };

    static constexpr int SURFACE_KINDS = 4;
    static constexpr int FILL_MODES = 5;

    void Draw(const RenderFrame& frame, Letterbox::PixelRect viewport, const OffscreenTarget* target);
    // With `cleared` the window's colour, depth and stencil were cleared already.
    void DrawScene(const RenderFrame& frame, Letterbox::PixelRect rect, bool cleared = false);
    // Clears all of the window's framebuffer, colour to black, depth and stencil: the next Draw
    // into the window then leaves out its scene's clear.
    void ClearWholeWindow();
    void DrawSky(const RenderFrame& frame);
    // The screen layer over the finished picture.
    void DrawScreen(const RenderFrame& frame, Letterbox::PixelRect viewport);
    // Draws a list of surfaces that lie in view. With `batch` the list is regrouped so equal
    // meshes go together, nearest group and nearest instance first (only for lists whose order
    // does not matter); without, it keeps its order. Spheres small on the screen (of
    // `viewportHeight` pixels) are drawn coarser. With `circleInAlpha` (the opaque surfaces)
    // each pixel's alpha is its circle of confusion.
    void DrawSurfaces(const RenderFrame& frame, const std::vector<MeshDraw>& draws, bool batch,
                      float viewportHeight, bool circleInAlpha);
    // The screen layer (without fog) is drawn at `pixelsPerUnit` pixels per unit of its
    // vertices' positions.
    void DrawFree(const RenderFrame& frame, const FreeLayer& layer, const Matrix4x4& viewProjection, bool fog,
                  float pixelsPerUnit = 1.0f);
    // Appends the six vertices of a plain sprite's quad (at `pixelsPerUnit` pixels per unit) as
    // five quads, its inside and the border around it, whose filtered reads of the texture agree
    // with the whole quad's; false (nothing appended) for anything else or a quad too small.
    static bool CutQuad(const FreeVertex* quad, float pixelsPerUnit, std::vector<FreeVertex>& out);
    void UploadAtlas();
    void BindTexture(const std::shared_ptr<const Sprite>& sprite, GLuint sampler);
    Variant& ProgramFor(const MeshDraw& draw);
    // Describes `variants[a * countB + b]` for every pair of values of the two defines.
    template <size_t N>
    static void DescribeVariants(std::array<Variant, N>& variants, const char* name, const char* vertex,
                                 const char* fragment, const char* defineA, const char* defineB, int countB);
    // Runs `build` (which takes the error to fill) the first time only: whether it built, the
    // first failure's reason kept in buildError_.
    template <typename Build> bool Once(BuildState& state, Build build);
    // Builds what is not built yet, once: false when it cannot be.
    bool Ready(Variant& variant);
    bool ReadySky();
    bool ReadyDepthOfField();
    // Writes the program cache, if one is open, and closes it.
    void SaveProgramCache();

    GlyphAtlas& atlas_;
    // A built-in round mesh and its coarser stand-ins for where it is small on the screen (see
    // COARSE_PIXELS): the sphere's and the cylinder's.
    struct Coarser {
        using Meshes = std::array<std::shared_ptr<const Mesh>, 2>;
        std::shared_ptr<const Mesh> full;
        Meshes meshes;
    };
    std::array<Coarser, 2> coarser_;
    // Open from Init until every program is built.
    std::unique_ptr<GlProgramCache> cache_;
    bool programsOnDemand_ = false;
    std::string buildError_;
    int programsBuilt_ = 0;
    BuildState depthOfFieldState_ = BuildState::Unbuilt;
    struct {
        GlShader shader;
        BuildState state = BuildState::Unbuilt;
    } sky_;
    std::array<Variant, SURFACE_KINDS * 2> surfaces_;
    // By fill mode, without fog then with it.
    std::array<Variant, FILL_MODES * 2> free_;
    // An interface sprite that is only read (fill mode FILL_MODES of the free program).
    Variant plainSprite_;
    GLint skyInverse_ = -1, skyEye_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyHasCamera_ = -1,
          skyVignette_ = -1;
    // This frame's vignette (intensity, aspect), and what turns a pixel of the scene's viewport
    // into the point the vignette shades (u_vignettePixel).
    std::array<float, 2> vignette_{};
    std::array<float, 4> vignettePixel_{};
    Pass lastPass_ = Pass::Screen;
    GlDepthOfField depthOfField_;

    GlMeshCache meshes_;
    GlTextureCache textures_;
    GLuint emptyArray_ = 0;
    GLuint skyArray_ = 0;
    GLuint skyIndices_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint freeArray_ = 0;
    GLuint freeBuffer_ = 0;
    GLuint atlasTexture_ = 0;
    uint32_t atlasVersion_ = 0;
    int atlasHeight_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint repeatSampler_ = 0;
    GLuint clampSampler_ = 0;
    // Clamped and filtered from the full-size level alone.
    GLuint levelZeroSampler_ = 0;
    bool initialised_ = false;
    bool blurred_ = false;
    int drawCalls_ = 0;
    int programsFromCache_ = 0;
    bool sharpFirstFrame_ = false;
    bool drawnOnce_ = false;
    // Set by ClearWholeWindow for the Draw that follows.
    bool windowCleared_ = false;
    // Within the sharp first frame and its rehearsal.
    bool firstScreen_ = false;
    // Within Rehearse: glyphs read rehearsalAtlas_, not the atlas.
    bool rehearsing_ = false;
    GLuint rehearsalAtlas_ = 0;
    // Where sprites' textures come from: textures_, or the rehearsal's own.
    GlTextureCache* textureSource_ = &textures_;

    std::vector<Visible> visible_;
    std::vector<Batch> batches_;
    std::vector<MeshInstanceData> instances_;
    std::vector<FreeVertex> freeVertices_;
    struct FreeRun {
        const FreeDraw* draw;
        int mode;
        uint32_t first;
        uint32_t count;
        // Drawn by the plain sprite program.
        bool plain = false;
    };
    std::vector<FreeRun> runs_;
    // The free vertices again, with the plain sprites' quads cut into an inside and a border.
    std::vector<FreeVertex> cutVertices_;
};
