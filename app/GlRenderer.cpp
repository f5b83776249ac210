/*
 * Draws one finished RenderFrame with OpenGL into a rectangle of the window. Init must succeed
 * first, with a GL context current, as it makes the programs, buffers and samplers that Draw
 * relies on. A frame is painted back to front: sky, solid meshes, overlays, transparent meshes,
 * free triangles in the world, vignette, then the screen layer. Meshes are grouped into instanced
 * calls, while free triangles are packed into one streamed vertex buffer per layer. The passes
 * share GL state, so each depends on what the one before it left set.
 */
#include "app/GlRenderer.h"

#include "app/GlShaderSources.h"
#include "app/GlyphAtlas.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Sunlight from above, a little from the camera's side and from the left, so the three faces
// of a box the camera sees differ in shade.
const Vector3 LIGHT_DIRECTION = Vector3(0.35f, -1.0f, 0.45f).normalized();
constexpr float LIGHT_COLOR[3] = {0.62f, 0.60f, 0.56f};
constexpr float AMBIENT[3] = {0.50f, 0.51f, 0.55f};
// Fog reaches about a third at 100 units and three quarters at 200.
constexpr float FOG_DENSITY = 0.006f;

void SetVector(GLint location, Vector3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}
void SetColor4(GLint location, Color c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

// Maps pixels with the origin at the bottom left to clip space. For 800 by 600, the point (400,
// 300) lands on (0, 0) and (800, 600) on (1, 1).
Matrix4x4 Ortho(Vector2 size) {
    Matrix4x4 m;
    m(0, 0) = 2.0f / size.x;
    m(1, 1) = 2.0f / size.y;
    m(2, 2) = -1.0f;
    m(0, 3) = -1.0f;
    m(1, 3) = -1.0f;
    return m;
}

void Fill(MeshInstanceData& out, const MeshDraw& draw) {
    std::memcpy(out.model, draw.model.data(), sizeof out.model);
    out.color[0] = draw.baseColor.r;
    out.color[1] = draw.baseColor.g;
    out.color[2] = draw.baseColor.b;
    out.color[3] = draw.baseColor.a;
    out.emission[0] = draw.emission.r;
    out.emission[1] = draw.emission.g;
    out.emission[2] = draw.emission.b;
    // The emission's fourth float is free, so it carries the crack strength and saves a separate
    // instance attribute.
    out.emission[3] = draw.crackAlpha;
    // Offset goes in the first two floats and scale in the last two.
    out.uvTransform[0] = draw.textureOffset.x;
    out.uvTransform[1] = draw.textureOffset.y;
    out.uvTransform[2] = draw.textureScale.x;
    out.uvTransform[3] = draw.textureScale.y;
}

// Draws that can share one instanced call.
bool SameBatch(const MeshDraw& a, const MeshDraw& b) {
    // Must test the same fields as BatchOrder. A field checked here but not sorted by would leave
    // matching draws scattered and split the batches.
    return a.mesh == b.mesh && a.shader == b.shader && a.texture == b.texture && a.mirrored == b.mirrored;
}

// Sorting by address has no meaning beyond putting equal draws side by side, and the resulting
// order may differ from run to run.
bool BatchOrder(const MeshDraw& a, const MeshDraw& b) {
    if (a.mesh != b.mesh) {
        return a.mesh.get() < b.mesh.get();
    }
    if (a.shader != b.shader) {
        return a.shader < b.shader;
    }
    if (a.texture != b.texture) {
        return a.texture.get() < b.texture.get();
    }
    return a.mirrored < b.mirrored;
}

} // namespace

GlRenderer::GlRenderer(GlyphAtlas& atlas) : atlas_(atlas) {}

GlRenderer::~GlRenderer() {
    // Init sets the flag at its very end, and its one failing return comes before any of these
    // objects is made, so without the flag there is nothing to delete here. Otherwise the GL
    // context must still be current.
    if (!initialised_) {
        return;
    }
    glDeleteVertexArrays(1, &emptyArray_);
    glDeleteVertexArrays(1, &freeArray_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &freeBuffer_);
    glDeleteTextures(1, &whiteTexture_);
    // Made on the first atlas upload rather than in Init, so it may not exist yet.
    if (atlasTexture_ != 0) {
        glDeleteTextures(1, &atlasTexture_);
    }
    glDeleteSamplers(1, &repeatSampler_);
    glDeleteSamplers(1, &clampSampler_);
}

bool GlRenderer::Init(std::string& error) {
    using namespace GlShaderSources;
    // Stops at the first program that fails to build, so the error text is about that one.
    if (!sky_.Build("sky", FULL_SCREEN_VERTEX, SKY_FRAGMENT, error) ||
        !vignette_.Build("vignette", FULL_SCREEN_VERTEX, VIGNETTE_FRAGMENT, error) ||
        !surface_.Build("surface", SURFACE_VERTEX, SURFACE_FRAGMENT, error) ||
        !free_.Build("free", FREE_VERTEX, FREE_FRAGMENT, error)) {
        return false;
    }
    skyInverse_ = sky_.Uniform("u_inverseViewProjection");
    skyEye_ = sky_.Uniform("u_eye");
    skyTop_ = sky_.Uniform("u_top");
    skyHorizon_ = sky_.Uniform("u_horizon");
    skyHasCamera_ = sky_.Uniform("u_hasCamera");
    vignetteIntensity_ = vignette_.Uniform("u_intensity");
    vignetteAspect_ = vignette_.Uniform("u_aspect");
    // The locations land in the struct by position, so this order has to follow the order of its
    // fields.
    surfaceUniforms_ = {surface_.Uniform("u_viewProjection"),
                        surface_.Uniform("u_shader"),
                        surface_.Uniform("u_hasTexture"),
                        surface_.Uniform("u_texture"),
                        surface_.Uniform("u_eye"),
                        surface_.Uniform("u_lightDirection"),
                        surface_.Uniform("u_lightColor"),
                        surface_.Uniform("u_ambient"),
                        surface_.Uniform("u_fogColor"),
                        surface_.Uniform("u_fogDensity")};
    freeUniforms_ = {
        free_.Uniform("u_viewProjection"), free_.Uniform("u_texture"),   free_.Uniform("u_atlas"),
        free_.Uniform("u_atlasSize"),      free_.Uniform("u_fog"),       free_.Uniform("u_eye"),
        free_.Uniform("u_fogColor"),       free_.Uniform("u_fogDensity")};

    // Holds no attributes. The full-screen passes read no vertex data, yet a core profile context
    // still wants a vertex array bound to draw.
    glGenVertexArrays(1, &emptyArray_);
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &freeArray_);
    glGenBuffers(1, &freeBuffer_);
    glBindVertexArray(freeArray_);
    // Each attribute pointer below remembers the buffer bound at that moment, so this bind must
    // come first. Refilling the buffer later needs no new pointers.
    glBindBuffer(GL_ARRAY_BUFFER, freeBuffer_);
    const GLsizei stride = sizeof(FreeVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(FreeVertex, mode)));
    glBindVertexArray(0);

    // Bound when a draw has no sprite. A single texel is already a full mipmap chain, so the
    // texture stays complete under the mipmapped filter of the samplers.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glGenSamplers(1, &repeatSampler_);
    glGenSamplers(1, &clampSampler_);
    // Surfaces use the repeating sampler and free triangles the clamped one. A bound sampler
    // overrides the texture's own settings, so one sprite can serve both.
    for (GLuint sampler : {repeatSampler_, clampSampler_}) {
        GLint wrap = sampler == repeatSampler_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    initialised_ = true;
    return true;
}

void GlRenderer::UploadAtlas() {
    // The whole image is sent again when the version changes, and glTexImage2D also copes with a
    // changed size.
    if (atlasTexture_ != 0 && atlasVersion_ == atlas_.version()) {
        return;
    }
    if (atlasTexture_ == 0) {
        glGenTextures(1, &atlasTexture_);
    }
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Rows are one byte per texel. With GL's default alignment of 4, a width of 510 would be read
    // as rows of 512 and the glyphs would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), atlas_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
    // The atlas is drawn without a sampler object, so these settings count. It has no mipmaps,
    // which GL's default minifying filter would require.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasVersion_ = atlas_.version();
    atlasHeight_ = atlas_.height();
}

void GlRenderer::BindTexture(const std::shared_ptr<const Sprite>& sprite, GLuint sampler) {
    // DrawFree leaves unit 1 active, so unit 0 has to be selected before the texture is bound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sprite ? textures_.Get(sprite) : whiteTexture_);
    glBindSampler(0, sampler);
}

void GlRenderer::Draw(const RenderFrame& frame, Letterbox::PixelRect viewport) {
    drawCalls_ = 0;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // glClear ignores the viewport but obeys the scissor, so this keeps the window outside the
    // rectangle untouched.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    glClearColor(frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b, 1.0f);
    // A depth clear does nothing while depth writes are off, so they must be on here.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Drawn with the depth test off, which also means no depth is written, so whatever follows can
    // cover the sky.
    DrawSky(frame);
    if (frame.hasCamera) {
        Matrix4x4 viewProjection = frame.projection * frame.view;
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a later surface at the same depth as an earlier one is still
        // drawn.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        DrawSurfaces(frame, frame.opaque, true);

        glEnable(GL_BLEND);
        // Expects colours already multiplied by their alpha: white at half strength comes as 0.5
        // in all four channels and gives 0.5 grey over black.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended things are still hidden by solid ones in front but leave no depth that would
        // hide what is drawn after them.
        glDepthMask(GL_FALSE);
        // Overlays lie exactly on the surface they belong to; pulled forward a little, they win
        // the depth test against it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        DrawSurfaces(frame, frame.overlays, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Not sorted into batches, because the result of blending depends on the order, and the
        // order of the list must hold.
        DrawSurfaces(frame, frame.transparent, false);
        // Free triangles have no fixed winding to rely on here, so both sides are drawn.
        glDisable(GL_CULL_FACE);
        DrawFree(frame, frame.world, viewProjection, true);
        glDisable(GL_DEPTH_TEST);
    }
    // Set again because a frame without a camera skips the block above and arrives with blending
    // off.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (frame.vignette > 0.0f) {
        // A screen without height would divide by zero, so it counts as square.
        DrawVignette(frame.vignette,
                     frame.screenSize.y > 0.0f ? frame.screenSize.x / frame.screenSize.y : 1.0f);
    }
    DrawFree(frame, frame.screen, Ortho(frame.screenSize), false);

    // Puts back the states that other drawing in the same context would otherwise inherit.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderer::DrawSky(const RenderFrame& frame) {
    sky_.Use();
    if (frame.hasCamera) {
        Matrix4x4 inverse = (frame.projection * frame.view).inverse();
        glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, inverse.data());
        SetVector(skyEye_, frame.cameraPosition);
    }
    // Tells the shader whether the inverse matrix and eye are from this frame, as without a camera
    // they are not updated.
    glUniform1i(skyHasCamera_, frame.hasCamera ? 1 : 0);
    SetColor4(skyTop_, frame.skyTop);
    SetColor4(skyHorizon_, frame.skyHorizon);
    glBindVertexArray(emptyArray_);
    // One triangle of three vertices, placed by the vertex shader from their index alone.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

void GlRenderer::DrawVignette(float intensity, float aspect) {
    vignette_.Use();
    glUniform1f(vignetteIntensity_, intensity);
    glUniform1f(vignetteAspect_, aspect);
    glBindVertexArray(emptyArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

void GlRenderer::DrawSurfaces(const RenderFrame& frame, const std::vector<MeshDraw>& draws, bool batch) {
    if (draws.empty()) {
        return;
    }
    order_.resize(draws.size());
    // Indices are sorted in place of the draws, which leaves the frame unchanged and avoids moving
    // large records.
    for (uint32_t i = 0; i < order_.size(); ++i) {
        order_[i] = i;
    }
    if (batch) {
        std::stable_sort(order_.begin(), order_.end(),
                         [&](uint32_t a, uint32_t b) { return BatchOrder(draws[a], draws[b]); });
    }
    instances_.resize(draws.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        // Written in sorted order, so each batch is one unbroken stretch of the instance buffer.
        Fill(instances_[i], draws[order_[i]]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Orphan the old store so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstanceData)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstanceData)),
                    instances_.data());

    surface_.Use();
    Matrix4x4 viewProjection = frame.projection * frame.view;
    glUniformMatrix4fv(surfaceUniforms_.viewProjection, 1, GL_FALSE, viewProjection.data());
    SetVector(surfaceUniforms_.eye, frame.cameraPosition);
    SetVector(surfaceUniforms_.lightDirection, LIGHT_DIRECTION);
    glUniform3fv(surfaceUniforms_.lightColor, 1, LIGHT_COLOR);
    glUniform3fv(surfaceUniforms_.ambient, 1, AMBIENT);
    glUniform3f(surfaceUniforms_.fogColor, frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
    glUniform1f(surfaceUniforms_.fogDensity, FOG_DENSITY);
    glUniform1i(surfaceUniforms_.texture, 0);

    size_t start = 0;
    // Each pass takes the longest stretch of matching neighbours. Meshes A, A, A, B give one call
    // for three instances starting at 0 and one for a single instance starting at 3. Unsorted
    // lists also join neighbours, which keeps their order.
    while (start < order_.size()) {
        const MeshDraw& first = draws[order_[start]];
        size_t end = start + 1;
        while (end < order_.size() && SameBatch(first, draws[order_[end]])) {
            ++end;
        }
        const GlMeshCache::Entry& entry = meshes_.Get(first.mesh);
        // The start index tells Bind where this batch begins in the shared instance buffer.
        meshes_.Bind(entry, instanceBuffer_, start);
        glUniform1i(surfaceUniforms_.shader, static_cast<int>(first.shader));
        glUniform1i(surfaceUniforms_.hasTexture, first.texture ? 1 : 0);
        BindTexture(first.texture, repeatSampler_);
        // Mirrored placements turn the winding around.
        glFrontFace(first.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, entry.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - start));
        ++drawCalls_;
        start = end;
    }
    // Back to GL's default winding, so the last batch's choice does not leak into later drawing.
    glFrontFace(GL_CCW);
}

void GlRenderer::DrawFree(const RenderFrame& frame, const FreeLayer& layer, const Matrix4x4& viewProjection,
                          bool fog) {
    if (layer.vertices.empty()) {
        return;
    }
    // Runs in drawing order, neighbours with the same texture joined, their vertices packed
    // in that order.
    freeVertices_.clear();
    runs_.clear();
    for (const FreeDraw& draw : layer.draws) {
        if (draw.count == 0) {
            continue;
        }
        const Sprite* texture = draw.texture.get();
        // Only neighbours are joined, to keep the drawing order. Textures A, A, B, A with 6
        // vertices each give runs of 12, 6 and 6, and the last A stays apart because it must cover
        // B.
        if (runs_.empty() || runs_.back().texture != texture) {
            // The run points into the layer's draws, so it is usable just while that layer lives,
            // which is for the length of this call.
            runs_.push_back({texture, &draw, static_cast<uint32_t>(freeVertices_.size()), 0});
        }
        freeVertices_.insert(freeVertices_.end(), layer.vertices.begin() + draw.first,
                             layer.vertices.begin() + draw.first + draw.count);
        runs_.back().count += draw.count;
    }
    // Comes before the texture binds below, since an upload binds the atlas on whichever unit is
    // active.
    UploadAtlas();

    glBindVertexArray(freeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, freeBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(freeVertices_.size() * sizeof(FreeVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(freeVertices_.size() * sizeof(FreeVertex)),
                    freeVertices_.data());

    free_.Use();
    glUniformMatrix4fv(freeUniforms_.viewProjection, 1, GL_FALSE, viewProjection.data());
    glUniform1i(freeUniforms_.texture, 0);
    glUniform1i(freeUniforms_.atlas, 1);
    glUniform2f(freeUniforms_.atlasSize, static_cast<float>(atlas_.width()),
                static_cast<float>(atlasHeight_));
    glUniform1i(freeUniforms_.fog, fog ? 1 : 0);
    SetVector(freeUniforms_.eye, frame.cameraPosition);
    glUniform3f(freeUniforms_.fogColor, frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
    glUniform1f(freeUniforms_.fogDensity, FOG_DENSITY);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // No sampler on unit 1, so the atlas uses the linear, clamped settings given to it in
    // UploadAtlas.
    glBindSampler(1, 0);
    for (const FreeRun& run : runs_) {
        BindTexture(run.draw->texture, clampSampler_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
    }
}
