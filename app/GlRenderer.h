#pragma once
// Draws a RenderFrame with OpenGL into a rectangle of the framebuffer that is bound: the sky,
// the opaque surfaces (instanced: one draw per mesh and look however many times it stands in
// the scene), the overlays on them (cracks), the see-through surfaces and the free triangles of
// the world back to front, the vignette, then the screen layer (the UI canvases) on top in its
// own order. The look is low-poly and flat-lit: one directional light with ambient, distance
// fog fading to the sky's horizon colour.
//
// Needs a current GL context from Init to destruction. Textures, meshes and the glyph atlas are
// uploaded on first use and kept.

#include "app/Gl.h"
#include "app/GlMeshCache.h"
#include "app/GlShader.h"
#include "app/GlTextureCache.h"
#include "app/Letterbox.h"
#include "app/RenderFrame.h"

#include <string>
#include <vector>

class GlyphAtlas;

class GlRenderer {
public:
    explicit GlRenderer(GlyphAtlas& atlas);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the programs and buffers. False with the reason in `error`.
    bool Init(std::string& error);

    // Draws into `viewport` of the bound framebuffer (pixels, origin lower-left); only that
    // rectangle is touched.
    void Draw(const RenderFrame& frame, Letterbox::PixelRect viewport);

    // Meshes uploaded so far, for tests of the instancing.
    int meshesUploaded() const { return meshes_.size(); }
    // Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }

private:
    struct SurfaceUniforms {
        GLint viewProjection, shader, hasTexture, texture, eye, lightDirection, lightColor, ambient, fogColor,
            fogDensity;
    };
    struct FreeUniforms {
        GLint viewProjection, texture, atlas, atlasSize, fog, eye, fogColor, fogDensity;
    };

    void DrawSky(const RenderFrame& frame);
    // Draws a list of surfaces; with `batch` the list is regrouped so equal meshes go together
    // (only for lists whose order does not matter).
    void DrawSurfaces(const RenderFrame& frame, const std::vector<MeshDraw>& draws, bool batch);
    void DrawFree(const RenderFrame& frame, const FreeLayer& layer, const Matrix4x4& viewProjection,
                  bool fog);
    void DrawVignette(float intensity, float aspect);
    void UploadAtlas();
    void BindTexture(const std::shared_ptr<const Sprite>& sprite, GLuint sampler);

    GlyphAtlas& atlas_;
    GlShader sky_;
    GlShader surface_;
    GlShader free_;
    GlShader vignette_;
    SurfaceUniforms surfaceUniforms_{};
    FreeUniforms freeUniforms_{};
    GLint skyInverse_ = -1, skyEye_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyHasCamera_ = -1;
    GLint vignetteIntensity_ = -1, vignetteAspect_ = -1;

    GlMeshCache meshes_;
    GlTextureCache textures_;
    GLuint emptyArray_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint freeArray_ = 0;
    GLuint freeBuffer_ = 0;
    GLuint atlasTexture_ = 0;
    uint32_t atlasVersion_ = 0;
    int atlasHeight_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint repeatSampler_ = 0;
    GLuint clampSampler_ = 0;
    bool initialised_ = false;
    int drawCalls_ = 0;

    std::vector<uint32_t> order_;
    std::vector<MeshInstanceData> instances_;
    std::vector<FreeVertex> freeVertices_;
    struct FreeRun {
        const Sprite* texture;
        const FreeDraw* draw;
        uint32_t first;
        uint32_t count;
    };
    std::vector<FreeRun> runs_;
};
