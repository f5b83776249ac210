#include "app/render/GlRenderer.h"

#include "app/frame/GlyphAtlas.h"
#include "app/render/GlProgramCache.h"
#include "app/render/GlShaderSources.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Sunlight from above, a little from the camera's side and from the left, so the three faces
// of a box the camera sees differ in shade.
const Vector3 LIGHT_DIRECTION = Vector3(0.35f, -1.0f, 0.45f).normalized();
constexpr float LIGHT_COLOR[3] = {0.62f, 0.60f, 0.56f};
constexpr float AMBIENT[3] = {0.50f, 0.51f, 0.55f};
// Fog reaches about a third at 100 units and three quarters at 200.
constexpr float FOG_DENSITY = 0.006f;
// The same for the shaders, which take exp(-(density * distance)^2) as exp2(distance^2 * factor).
constexpr float FOG_FACTOR = -FOG_DENSITY * FOG_DENSITY * 1.4426950408889634f;

void SetVector(GLint location, Vector3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}
void SetColor4(GLint location, Color c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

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
    out.emission[3] = draw.crackAlpha;
    out.uvTransform[0] = draw.textureOffset.x;
    out.uvTransform[1] = draw.textureOffset.y;
    out.uvTransform[2] = draw.textureScale.x;
    out.uvTransform[3] = draw.textureScale.y;
}

// A sphere or cylinder no wider on the screen than one of these is drawn with a coarser mesh.
// Below 48 pixels the facets are no larger than the full mesh's at twice the size; below 24 a
// ball of 80 triangles and a cylinder of 8 sides keep a round outline (a bullet or a tree far
// off takes a few dozen triangles, not hundreds: each triangle costs a software rasteriser
// thousands of instructions to set up).
constexpr float COARSE_PIXELS[] = {48.0f, 24.0f};
constexpr int COARSE_SPHERES[][2] = {{8, 12}, {6, 8}};
constexpr int COARSE_CYLINDERS[] = {12, 8};

// An interface sprite drawn no smaller than this share of its texture's size loses no detail
// to aliasing when it is filtered from the full-size level alone.
constexpr float MIPMAP_FREE_SHRINK = 1.5f;

// How many texels of `sprite` the most shrunk of the `count` vertices' triangles (three each)
// puts on one pixel across, at `pixelsPerUnit` pixels per unit of the vertices' positions.
float LargestShrink(const FreeVertex* vertices, uint32_t count, const Sprite& sprite, float pixelsPerUnit) {
    float largest = 0.0f;
    const float texels = static_cast<float>(sprite.width()) * static_cast<float>(sprite.height());
    for (uint32_t i = 0; i + 3 <= count; i += 3) {
        const FreeVertex* v = vertices + i;
        const float area =
            std::abs((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y));
        const float uvArea =
            std::abs((v[1].u - v[0].u) * (v[2].v - v[0].v) - (v[2].u - v[0].u) * (v[1].v - v[0].v));
        const float pixels = area * pixelsPerUnit * pixelsPerUnit;
        if (pixels > 0.0f) {
            largest = std::max(largest, std::sqrt(uvArea * texels / pixels));
        }
    }
    return largest;
}

// Whether every one of the `count` vertices is opaque white (a sprite drawn as it is).
bool Untinted(const FreeVertex* vertices, uint32_t count) {
    return std::all_of(vertices, vertices + count, [](const FreeVertex& v) {
        return v.r == 1.0f && v.g == 1.0f && v.b == 1.0f && v.a == 1.0f;
    });
}

bool SameVertex(const FreeVertex& a, const FreeVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g &&
           a.b == b.b && a.a == b.a && a.mode == b.mode;
}

} // namespace

// A quad of the screen layer, as FreeLayer::Quad gives it (corners 0 1 2, 0 2 3), square to the
// screen and textured along its sides, at least this many pixels from each edge inwards is its
// inside: a filtered read there lies within the texture even where the rasteriser fetches up to
// three pixels past a block's end.
constexpr float CUT_BORDER_PIXELS = 8.0f;

bool GlRenderer::CutQuad(const FreeVertex* quad, float pixelsPerUnit, std::vector<FreeVertex>& out) {
    const FreeVertex& c0 = quad[0];
    const FreeVertex& c1 = quad[1];
    const FreeVertex& c2 = quad[2];
    const FreeVertex& c3 = quad[5];
    if (!SameVertex(quad[3], c0) || !SameVertex(quad[4], c2) || c0.y != c1.y || c1.x != c2.x ||
        c2.y != c3.y || c3.x != c0.x || c0.v != c1.v || c1.u != c2.u || c2.v != c3.v || c3.u != c0.u ||
        c0.z != c1.z || c0.z != c2.z || c0.z != c3.z) {
        return false;
    }
    const float width = std::abs(c1.x - c0.x) * pixelsPerUnit;
    const float height = std::abs(c3.y - c0.y) * pixelsPerUnit;
    if (!(width > 3.0f * CUT_BORDER_PIXELS && height > 3.0f * CUT_BORDER_PIXELS)) {
        return false;
    }
    // Along the sides from corner 0, as shares of the quad; the outer edges stay exactly where
    // they were, and edges that two parts share are worked out once.
    const float across[4] = {0.0f, CUT_BORDER_PIXELS / width, 1.0f - CUT_BORDER_PIXELS / width, 1.0f};
    const float up[4] = {0.0f, CUT_BORDER_PIXELS / height, 1.0f - CUT_BORDER_PIXELS / height, 1.0f};
    float x[4], u[4], y[4], v[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = i == 0 ? c0.x : i == 3 ? c1.x : c0.x + (c1.x - c0.x) * across[i];
        u[i] = i == 0 ? c0.u : i == 3 ? c1.u : c0.u + (c1.u - c0.u) * across[i];
        y[i] = i == 0 ? c0.y : i == 3 ? c3.y : c0.y + (c3.y - c0.y) * up[i];
        v[i] = i == 0 ? c0.v : i == 3 ? c3.v : c0.v + (c3.v - c0.v) * up[i];
    }
    // The inside, then the border below, above, left and right, by their first and last
    // column and row of the grid above.
    constexpr int PARTS[5][4] = {{1, 1, 2, 2}, {0, 0, 3, 1}, {0, 2, 3, 3}, {0, 1, 1, 2}, {2, 1, 3, 2}};
    for (const auto& part : PARTS) {
        auto corner = [&](int column, int row) {
            FreeVertex vertex = c0;
            vertex.x = x[column];
            vertex.u = u[column];
            vertex.y = y[row];
            vertex.v = v[row];
            return vertex;
        };
        const FreeVertex corners[4] = {corner(part[0], part[1]), corner(part[2], part[1]),
                                       corner(part[2], part[3]), corner(part[0], part[3])};
        for (int index : {0, 1, 2, 0, 2, 3}) {
            out.push_back(corners[index]);
        }
    }
    return true;
}

namespace {

// Draws that can share one instanced call, given the mesh each is drawn with.
bool SameBatch(const Mesh* meshA, const MeshDraw& a, const Mesh* meshB, const MeshDraw& b) {
    return meshA == meshB && a.shader == b.shader && a.texture == b.texture && a.mirrored == b.mirrored;
}

bool BatchOrder(const Mesh* meshA, const MeshDraw& a, const Mesh* meshB, const MeshDraw& b) {
    if (meshA != meshB) {
        return meshA < meshB;
    }
    if (a.shader != b.shader) {
        return a.shader < b.shader;
    }
    if (a.texture != b.texture) {
        return a.texture.get() < b.texture.get();
    }
    return a.mirrored < b.mirrored;
}

// The largest stretch the placement gives the mesh's axes.
float LargestScale(const Matrix4x4& m) {
    float largest = 0.0f;
    for (int column = 0; column < 3; ++column) {
        float x = m(0, column), y = m(1, column), z = m(2, column);
        largest = std::max(largest, std::sqrt(x * x + y * y + z * z));
    }
    return largest;
}

// Whether any of a mesh's bounding box lies inside the view volume (a box wholly beyond one
// clip plane is out), and how far along the view its centre is.
bool InView(const Matrix4x4& viewProjection, const MeshDraw& draw, float& distance) {
    const Matrix4x4 m = viewProjection * draw.model;
    const Vector3 lo = draw.mesh->boundsMin();
    const Vector3 hi = draw.mesh->boundsMax();
    auto clip = [&](Vector3 p, float out[4]) {
        for (int row = 0; row < 4; ++row) {
            out[row] = m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z + m(row, 3);
        }
    };
    unsigned outside = 0x3f;
    for (int corner = 0; corner < 8 && outside != 0; ++corner) {
        Vector3 p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        float c[4];
        clip(p, c);
        unsigned code = (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) | (c[1] < -c[3] ? 4u : 0u) |
                        (c[1] > c[3] ? 8u : 0u) | (c[2] < -c[3] ? 16u : 0u) | (c[2] > c[3] ? 32u : 0u);
        outside &= code;
    }
    if (outside != 0) {
        return false;
    }
    float c[4];
    clip((lo + hi) * 0.5f, c);
    distance = c[3];
    return true;
}

// The sprites a frame draws, each once, in the order they are drawn in.
std::vector<std::shared_ptr<const Sprite>> FrameSprites(const RenderFrame& frame) {
    std::vector<std::shared_ptr<const Sprite>> sprites;
    auto add = [&](const std::shared_ptr<const Sprite>& sprite) {
        if (sprite && std::find(sprites.begin(), sprites.end(), sprite) == sprites.end()) {
            sprites.push_back(sprite);
        }
    };
    for (const std::vector<MeshDraw>* draws : {&frame.opaque, &frame.overlays, &frame.transparent}) {
        for (const MeshDraw& draw : *draws) {
            add(draw.texture);
        }
    }
    for (const FreeLayer* layer : {&frame.world, &frame.screen}) {
        for (const FreeDraw& draw : layer->draws) {
            add(draw.texture);
        }
    }
    return sprites;
}

// The screen grid's triangles by corner (see GlShaderSources::SCREEN_GRID): per cell (0,0)
// (1,0) (0,1) and (1,0) (1,1) (0,1).
std::vector<uint16_t> GridIndices() {
    using GlShaderSources::GRID_COLUMNS;
    using GlShaderSources::GRID_ROWS;
    static_assert((GRID_COLUMNS + 1) * (GRID_ROWS + 1) <= 65536, "the grid's corners fit 16-bit indices");
    std::vector<uint16_t> indices;
    indices.reserve(GlShaderSources::GRID_INDICES);
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            auto corner = [&](int dx, int dy) {
                return static_cast<uint16_t>((row + dy) * (GRID_COLUMNS + 1) + column + dx);
            };
            for (uint16_t i :
                 {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 0), corner(1, 1), corner(0, 1)}) {
                indices.push_back(i);
            }
        }
    }
    return indices;
}

} // namespace

GlRenderer::GlRenderer(GlyphAtlas& atlas) : atlas_(atlas) {
    static_assert(std::size(COARSE_PIXELS) == std::tuple_size_v<Coarser::Meshes>);
    Coarser& spheres = coarser_[0];
    Coarser& cylinders = coarser_[1];
    spheres.full = Mesh::Primitive(MeshKind::Sphere);
    cylinders.full = Mesh::Primitive(MeshKind::Cylinder);
    for (size_t i = 0; i < std::size(COARSE_PIXELS); ++i) {
        spheres.meshes[i] = Mesh::Sphere(COARSE_SPHERES[i][0], COARSE_SPHERES[i][1]);
        cylinders.meshes[i] = Mesh::Cylinder(COARSE_CYLINDERS[i]);
    }
}

GlRenderer::~GlRenderer() {
    SaveProgramCache();
    if (!initialised_) {
        return;
    }
    glDeleteVertexArrays(1, &emptyArray_);
    glDeleteVertexArrays(1, &skyArray_);
    glDeleteBuffers(1, &skyIndices_);
    glDeleteVertexArrays(1, &freeArray_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &freeBuffer_);
    glDeleteTextures(1, &whiteTexture_);
    if (atlasTexture_ != 0) {
        glDeleteTextures(1, &atlasTexture_);
    }
    glDeleteSamplers(1, &repeatSampler_);
    glDeleteSamplers(1, &clampSampler_);
    glDeleteSamplers(1, &levelZeroSampler_);
}

template <size_t N>
void GlRenderer::DescribeVariants(std::array<Variant, N>& variants, const char* name, const char* vertex,
                                  const char* fragment, const char* defineA, const char* defineB,
                                  int countB) {
    for (size_t i = 0; i < N; ++i) {
        Variant& v = variants[i];
        v.name = name;
        v.vertex = vertex;
        v.fragment = fragment;
        v.header = std::string("#define ") + defineA + " " + std::to_string(i / countB) + "\n#define " +
                   defineB + " " + std::to_string(i % countB) + "\n" + GlShaderSources::VIGNETTE +
                   GlShaderSources::DOF_CIRCLE_OF_CONFUSION;
    }
}

template <typename Build> bool GlRenderer::Once(BuildState& state, Build build) {
    if (state != BuildState::Unbuilt) {
        return state == BuildState::Built;
    }
    std::string error;
    const bool built = build(error);
    state = built ? BuildState::Built : BuildState::Failed;
    if (!built && buildError_.empty()) {
        buildError_ = error;
    }
    return built;
}

bool GlRenderer::Ready(Variant& v) {
    return Once(v.state, [&](std::string& error) {
        if (!v.shader.Build(v.name, v.vertex, v.fragment, error, v.header, cache_.get())) {
            return false;
        }
        v.viewProjection = v.shader.Uniform("u_viewProjection");
        v.texture = v.shader.Uniform("u_texture");
        v.atlas = v.shader.Uniform("u_atlas");
        v.atlasSize = v.shader.Uniform("u_atlasSize");
        v.eye = v.shader.Uniform("u_eye");
        v.lightDirection = v.shader.Uniform("u_lightDirection");
        v.lightColor = v.shader.Uniform("u_lightColor");
        v.ambient = v.shader.Uniform("u_ambient");
        v.fogColor = v.shader.Uniform("u_fogColor");
        v.fogFactor = v.shader.Uniform("u_fogFactor");
        v.vignette = v.shader.Uniform("u_vignette");
        v.vignettePixel = v.shader.Uniform("u_vignettePixel");
        v.focusDistance = v.shader.Uniform("u_focusDistance");
        v.circleInAlpha = v.shader.Uniform("u_circleInAlpha");
        ++programsBuilt_;
        return true;
    });
}

bool GlRenderer::ReadySky() {
    return Once(sky_.state, [&](std::string& error) {
        using namespace GlShaderSources;
        if (!sky_.shader.Build("sky", SKY_VERTEX, SKY_FRAGMENT, error, GridHeader() + VIGNETTE,
                               cache_.get())) {
            return false;
        }
        skyInverse_ = sky_.shader.Uniform("u_inverseViewProjection");
        skyEye_ = sky_.shader.Uniform("u_eye");
        skyTop_ = sky_.shader.Uniform("u_top");
        skyHorizon_ = sky_.shader.Uniform("u_horizon");
        skyHasCamera_ = sky_.shader.Uniform("u_hasCamera");
        skyVignette_ = sky_.shader.Uniform("u_vignette");
        ++programsBuilt_;
        return true;
    });
}

bool GlRenderer::ReadyDepthOfField() {
    return Once(depthOfFieldState_,
                [&](std::string& error) { return depthOfField_.Init(error, cache_.get()); });
}

bool GlRenderer::BuildPrograms(std::string& error) {
    bool ok = ReadySky() && ReadyDepthOfField();
    for (Variant& v : surfaces_) {
        ok = ok && Ready(v);
    }
    for (Variant& v : free_) {
        ok = ok && Ready(v);
    }
    ok = ok && Ready(plainSprite_);
    if (!ok) {
        error = buildError_;
        return false;
    }
    SaveProgramCache();
    return true;
}

void GlRenderer::SaveProgramCache() {
    if (!cache_) {
        return;
    }
    programsFromCache_ = cache_->hits;
    // A cache that cannot be written costs the next start its time, nothing else.
    std::string ignored;
    cache_->Save(ignored);
    cache_.reset();
}

bool GlRenderer::Init(std::string& error, const std::filesystem::path& programCache) {
    using namespace GlShaderSources;
    if (!programCache.empty() && GlProgramCache::DriverHasBinaries()) {
        cache_ = std::make_unique<GlProgramCache>(programCache, GlProgramCache::CurrentDriver());
        cache_->Load();
    }
    DescribeVariants(surfaces_, "surface", SURFACE_VERTEX, SURFACE_FRAGMENT, "SHADER_KIND", "TEXTURED", 2);
    DescribeVariants(free_, "free", FREE_VERTEX, FREE_FRAGMENT, "FOG", "MODE", FILL_MODES);
    plainSprite_.name = "free plain sprite";
    plainSprite_.vertex = FREE_VERTEX;
    plainSprite_.fragment = FREE_FRAGMENT;
    plainSprite_.header = std::string("#define FOG 0\n#define MODE ") + std::to_string(FILL_MODES) + "\n" +
                          VIGNETTE + DOF_CIRCLE_OF_CONFUSION;
    if (!programsOnDemand_ && !BuildPrograms(error)) {
        return false;
    }

    glGenVertexArrays(1, &emptyArray_);
    glGenVertexArrays(1, &skyArray_);
    glGenBuffers(1, &skyIndices_);
    glBindVertexArray(skyArray_);
    const std::vector<uint16_t> grid = GridIndices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(uint16_t)),
                 grid.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &freeArray_);
    glGenBuffers(1, &freeBuffer_);
    glBindVertexArray(freeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, freeBuffer_);
    const GLsizei stride = sizeof(FreeVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FreeVertex, r)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glGenSamplers(1, &repeatSampler_);
    glGenSamplers(1, &clampSampler_);
    for (GLuint sampler : {repeatSampler_, clampSampler_}) {
        GLint wrap = sampler == repeatSampler_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glGenSamplers(1, &levelZeroSampler_);
    glSamplerParameteri(levelZeroSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(levelZeroSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(levelZeroSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(levelZeroSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    initialised_ = true;
    return true;
}

void GlRenderer::UploadAtlas() {
    if (atlasTexture_ != 0 && atlasVersion_ == atlas_.version()) {
        return;
    }
    if (atlasTexture_ == 0) {
        glGenTextures(1, &atlasTexture_);
    }
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), atlas_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasVersion_ = atlas_.version();
    atlasHeight_ = atlas_.height();
}

void GlRenderer::BindTexture(const std::shared_ptr<const Sprite>& sprite, GLuint sampler) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sprite ? textureSource_->Get(sprite) : whiteTexture_);
    glBindSampler(0, sampler);
}

GlRenderer::Variant& GlRenderer::ProgramFor(const MeshDraw& draw) {
    return surfaces_[static_cast<int>(draw.shader) * 2 + (draw.texture ? 1 : 0)];
}

void GlRenderer::Draw(const RenderFrame& frame, Letterbox::PixelRect viewport) {
    Draw(frame, viewport, nullptr);
}

void GlRenderer::DrawToWindow(const RenderFrame& frame, Vector2 drawable) {
    OffscreenTarget::BindWindow();
    const Letterbox::PixelRect viewport = Letterbox::Fit(frame.screenSize, drawable);
    // Every pass clears or covers the viewport itself, so only bars beside it need the clear
    // (a whole window's colour and depth cost a software rasteriser as much as a small scene).
    if (viewport.x > 0 || viewport.y > 0 || viewport.width < static_cast<int>(drawable.x) ||
        viewport.height < static_cast<int>(drawable.y)) {
        ClearWholeWindow();
    }
    Draw(frame, viewport);
}

void GlRenderer::ClearWholeWindow() {
    // Depth and stencil too: a scene drawn straight into the window then needs no clear of its
    // own. A clear of part of a framebuffer is drawn, and a software rasteriser prepares a
    // program for it like for any draw; one of all of it is the driver's own.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    windowCleared_ = true;
}

void GlRenderer::DrawInto(const RenderFrame& frame, const OffscreenTarget& target) {
    target.Bind();
    Draw(frame, {0, 0, target.width(), target.height()}, &target);
}

void GlRenderer::Draw(const RenderFrame& frame, Letterbox::PixelRect viewport,
                      const OffscreenTarget* target) {
    drawCalls_ = 0;
    const bool windowCleared = windowCleared_ && target == nullptr;
    windowCleared_ = false;
    if (lastPass_ == Pass::Clear) {
        glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (!drawnOnce_) {
        PrepareFirstFrame(frame);
    }
    const bool blurNow = drawnOnce_ || !sharpFirstFrame_;
    drawnOnce_ = true;
    firstScreen_ = !blurNow;
    blurred_ = frame.hasCamera && frame.depthOfField && blurNow && ReadyDepthOfField() &&
               depthOfField_.Begin(viewport.width, viewport.height, target);
    vignette_[0] = frame.vignette;
    vignette_[1] = frame.screenSize.y > 0.0f ? frame.screenSize.x / frame.screenSize.y : 1.0f;
    if (blurred_) {
        DrawScene(frame, {0, 0, depthOfField_.sceneWidth(), depthOfField_.sceneHeight()});
        GlDepthOfField::Settings settings;
        settings.focusDistance = frame.focusDistance;
        settings.nearClip = frame.nearClip;
        settings.farClip = frame.farClip;
        if (lastPass_ >= Pass::DepthOfField) {
            drawCalls_ += depthOfField_.Blur();
        }
        if (lastPass_ >= Pass::Composite) {
            drawCalls_ += depthOfField_.Resolve(settings, viewport);
        }
    } else {
        DrawScene(frame, viewport, windowCleared);
    }
    DrawScreen(frame, viewport);
    firstScreen_ = false;
}

void GlRenderer::DrawScreen(const RenderFrame& frame, Letterbox::PixelRect viewport) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The UI stays sharp: it goes on top of the finished picture.
    if (lastPass_ >= Pass::Screen) {
        DrawFree(frame, frame.screen, Ortho(frame.screenSize), false,
                 static_cast<float>(viewport.height) / std::max(frame.screenSize.y, 1.0f));
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderer::PrepareFirstFrame(const RenderFrame& frame) {
    // The first picture meets every sprite at once: their pixels are made beside its drawing
    // (or beside the wait for the context), the textures uploaded as it draws.
    textures_.Prepare(FrameSprites(frame));
}

void GlRenderer::Rehearse(Letterbox::PixelRect viewport) {
    // What a game's first screen draws, each in the list (and so the states) it is drawn in:
    // the opaque surfaces lit (plain and textured), unlit and road-painted, the sky, a
    // see-through lit surface, the world's sprites, labels and shadow blob (fogged), and the
    // screen's sprites (one shrunk, one at its texture's size) and text.
    viewport.width = std::max(viewport.width, 1);
    viewport.height = std::max(viewport.height, 1);
    RenderFrame frame;
    // The view stays the identity and the projection only shrinks: the unit box then covers
    // about a pixel at the middle of the viewport.
    frame.hasCamera = true;
    frame.projection(0, 0) = 2.0f / static_cast<float>(viewport.width);
    frame.projection(1, 1) = 2.0f / static_cast<float>(viewport.height);
    const std::shared_ptr<const Mesh> box = Mesh::Primitive(MeshKind::Cube);
    // The driver prepares a sprite's program for whether its sides are powers of two, as most
    // of the game's sprites' are; nor is the sprite a single pixel (which samples otherwise).
    auto makeSprite = [] {
        return std::make_shared<Sprite>("rehearsal", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    };
    const std::shared_ptr<const Sprite> sprite = makeSprite();
    struct Surface {
        SurfaceShader shader;
        bool textured;
    };
    for (Surface surface : {Surface{SurfaceShader::Lit, false}, Surface{SurfaceShader::Lit, true},
                            Surface{SurfaceShader::Unlit, false}, Surface{SurfaceShader::Road, false}}) {
        MeshDraw& draw = frame.opaque.emplace_back();
        draw.mesh = box;
        draw.shader = surface.shader;
        if (surface.textured) {
            draw.texture = sprite;
        }
    }
    frame.transparent.push_back(frame.opaque.front());
    frame.transparent.back().baseColor = Color(1.0f, 1.0f, 1.0f, 0.5f);
    auto quad = [](FreeLayer& layer, const std::shared_ptr<const Sprite>& texture, float side,
                   FillMode mode) {
        layer.Begin(texture, 0.0f);
        const Vector3 corners[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
        layer.Quad(corners, Vector2::zero, Vector2::one, Color::white, mode);
    };
    // In the world: within the clip volume, whatever their size.
    quad(frame.world, sprite, 0.5f, FillMode::Sprite);
    quad(frame.world, nullptr, 0.5f, FillMode::Glyph);
    quad(frame.world, nullptr, 0.5f, FillMode::Blob);
    // Two sprites, not one: the same sprite's neighbouring quads are drawn as one run. A unit
    // of the screen is a pixel: the sprite four texels across is drawn shrunk on one pixel
    // and at its own size on four.
    quad(frame.screen, sprite, 1.0f, FillMode::Sprite);
    quad(frame.screen, makeSprite(), 4.0f, FillMode::Sprite);
    quad(frame.screen, nullptr, 1.0f, FillMode::Glyph);
    frame.screenSize = {static_cast<float>(viewport.width), static_cast<float>(viewport.height)};

    // The glyphs are read from a stand-in of the atlas's format: the atlas may still be baking.
    glGenTextures(1, &rehearsalAtlas_);
    glBindTexture(GL_TEXTURE_2D, rehearsalAtlas_);
    const uint8_t texel = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    rehearsing_ = true;
    // The rehearsal's sprites stay out of the renderer's textures, which PrepareFirstFrame may
    // be filling meanwhile.
    GlTextureCache rehearsalTextures;
    textureSource_ = &rehearsalTextures;
    blurred_ = false;
    vignette_ = {0.0f, frame.screenSize.x / frame.screenSize.y};
    // The first frame clears the whole window (or its viewport is the whole window): nothing
    // to prepare for a clear of part of it.
    OffscreenTarget::BindWindow();
    ClearWholeWindow();
    windowCleared_ = false;
    firstScreen_ = sharpFirstFrame_;
    DrawScene(frame, viewport, true);
    DrawScreen(frame, viewport);
    firstScreen_ = false;
    rehearsing_ = false;
    textureSource_ = &textures_;
    // Only the compiles were worth the wait: the driver fills in the pixels while the game
    // makes its first frame.
    glFlush();
    glDeleteTextures(1, &rehearsalAtlas_);
    rehearsalAtlas_ = 0;
}

void GlRenderer::DrawScene(const RenderFrame& frame, Letterbox::PixelRect rect, bool cleared) {
    // Pixel to normalised device coordinates of the rectangle, stretched to the picture's shape.
    const float aspect = vignette_[1];
    const float sx = 2.0f / static_cast<float>(std::max(rect.width, 1)) * aspect / std::max(aspect, 1.0f);
    const float sy = 2.0f / static_cast<float>(std::max(rect.height, 1)) / std::max(aspect, 1.0f);
    vignettePixel_ = {sx, sy, -(static_cast<float>(rect.x) * sx + aspect / std::max(aspect, 1.0f)),
                      -(static_cast<float>(rect.y) * sy + 1.0f / std::max(aspect, 1.0f))};
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    if (!cleared) {
        // Where the caller cleared the window, the sky covers every pixel the surfaces leave.
        glClearColor(frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b, 1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);

    if (!frame.hasCamera) {
        DrawSky(frame);
    } else {
        Matrix4x4 viewProjection = frame.projection * frame.view;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        DrawSurfaces(frame, frame.opaque, true, static_cast<float>(rect.height), true);
        // The sky lies on the far plane: it shades only the pixels nothing stands in front of.
        // Those are marked in the stencil (where there is one), for the depth of field to leave.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, GlDepthOfField::SKY_STENCIL, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        DrawSky(frame);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_CULL_FACE);

        glEnable(GL_BLEND);
        // What is blended over the opaque surfaces leaves their alpha (the circle of confusion).
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Overlays lie exactly on the surface they belong to; pulled forward a little, they win
        // the depth test against it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        DrawSurfaces(frame, frame.overlays, true, static_cast<float>(rect.height), false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        DrawSurfaces(frame, frame.transparent, false, static_cast<float>(rect.height), false);
        glDisable(GL_CULL_FACE);
        DrawFree(frame, frame.world, viewProjection, true);
        glDisable(GL_DEPTH_TEST);
    }
}

void GlRenderer::DrawSky(const RenderFrame& frame) {
    if (!ReadySky()) {
        return;
    }
    sky_.shader.Use();
    if (frame.hasCamera) {
        Matrix4x4 inverse = (frame.projection * frame.view).inverse();
        glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, inverse.data());
        SetVector(skyEye_, frame.cameraPosition);
    }
    glUniform1i(skyHasCamera_, frame.hasCamera ? 1 : 0);
    SetColor4(skyTop_, frame.skyTop);
    SetColor4(skyHorizon_, frame.skyHorizon);
    glUniform2fv(skyVignette_, 1, vignette_.data());
    glBindVertexArray(skyArray_);
    glDrawElements(GL_TRIANGLES, GlShaderSources::GRID_INDICES, GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
}

void GlRenderer::DrawSurfaces(const RenderFrame& frame, const std::vector<MeshDraw>& draws, bool batch,
                              float viewportHeight, bool circleInAlpha) {
    const Matrix4x4 viewProjection = frame.projection * frame.view;
    // Pixels across per world unit at distance 1.
    const float pixelsPerUnit = frame.projection(1, 1) * viewportHeight * 0.5f;
    visible_.clear();
    for (uint32_t i = 0; i < draws.size(); ++i) {
        const MeshDraw& draw = draws[i];
        float distance = 0.0f;
        if (!InView(viewProjection, draw, distance)) {
            continue;
        }
        const std::shared_ptr<const Mesh>* mesh = &draw.mesh;
        for (const Coarser& coarser : coarser_) {
            if (draw.mesh != coarser.full || distance <= 0.0f) {
                continue;
            }
            const float pixels = LargestScale(draw.model) * pixelsPerUnit / distance;
            for (size_t level = 0; level < coarser.meshes.size() && pixels < COARSE_PIXELS[level]; ++level) {
                mesh = &coarser.meshes[level];
            }
        }
        visible_.push_back({i, distance, mesh});
    }
    if (visible_.empty()) {
        return;
    }
    auto same = [&](const Visible& a, const Visible& b) {
        return SameBatch(a.mesh->get(), draws[a.draw], b.mesh->get(), draws[b.draw]);
    };
    if (batch) {
        // Equal looks together, nearest first within each; then the groups nearest first. The
        // index breaks ties, so the order (and with it every pixel) is the same on every run.
        std::sort(visible_.begin(), visible_.end(), [&](const Visible& a, const Visible& b) {
            if (!same(a, b)) {
                return BatchOrder(a.mesh->get(), draws[a.draw], b.mesh->get(), draws[b.draw]);
            }
            return a.distance != b.distance ? a.distance < b.distance : a.draw < b.draw;
        });
    }
    batches_.clear();
    for (uint32_t i = 0; i < visible_.size(); ++i) {
        if (batches_.empty() || !same(visible_[batches_.back().first], visible_[i])) {
            batches_.push_back({i, 0, visible_[i].distance});
        }
        ++batches_.back().count;
    }
    if (batch) {
        std::sort(batches_.begin(), batches_.end(), [&](const Batch& a, const Batch& b) {
            return a.nearest != b.nearest ? a.nearest < b.nearest
                                          : visible_[a.first].draw < visible_[b.first].draw;
        });
    }
    instances_.resize(visible_.size());
    size_t next = 0;
    for (const Batch& b : batches_) {
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            Fill(instances_[next++], draws[visible_[i].draw]);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Orphan the old store so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstanceData)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstanceData)),
                    instances_.data());

    const Variant* current = nullptr;
    size_t start = 0;
    for (const Batch& b : batches_) {
        const Visible& v = visible_[b.first];
        const MeshDraw& first = draws[v.draw];
        Variant& program = ProgramFor(first);
        if (!Ready(program)) {
            start += b.count;
            continue;
        }
        if (&program != current) {
            current = &program;
            program.shader.Use();
            glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjection.data());
            SetVector(program.eye, frame.cameraPosition);
            SetVector(program.lightDirection, LIGHT_DIRECTION);
            glUniform3fv(program.lightColor, 1, LIGHT_COLOR);
            glUniform3fv(program.ambient, 1, AMBIENT);
            glUniform3f(program.fogColor, frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
            glUniform1f(program.fogFactor, FOG_FACTOR);
            glUniform1i(program.texture, 0);
            glUniform2fv(program.vignette, 1, vignette_.data());
            glUniform4fv(program.vignettePixel, 1, vignettePixel_.data());
            glUniform1f(program.focusDistance,
                        blurred_ ? std::max(frame.focusDistance, frame.nearClip) : 0.0f);
            glUniform1f(program.circleInAlpha, circleInAlpha ? 1.0f : 0.0f);
        }
        const GlMeshCache::Entry& entry = meshes_.Get(*v.mesh);
        meshes_.Bind(entry, instanceBuffer_, start);
        if (first.texture) {
            BindTexture(first.texture, repeatSampler_);
        }
        // Mirrored placements turn the winding around.
        glFrontFace(first.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, entry.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++drawCalls_;
        start += b.count;
    }
    glFrontFace(GL_CCW);
}

void GlRenderer::DrawFree(const RenderFrame& frame, const FreeLayer& layer, const Matrix4x4& viewProjection,
                          bool fog, float pixelsPerUnit) {
    if (layer.vertices.empty()) {
        return;
    }
    // Runs in drawing order, triangle by triangle: neighbours with the same texture and fill
    // mode joined, their vertices packed in that order.
    freeVertices_.clear();
    runs_.clear();
    for (const FreeDraw& draw : layer.draws) {
        for (uint32_t i = draw.first; i + 3 <= draw.first + draw.count; i += 3) {
            const int mode = std::clamp(static_cast<int>(layer.vertices[i].mode + 0.5f), 0, FILL_MODES - 1);
            if (runs_.empty() || runs_.back().draw->texture != draw.texture || runs_.back().mode != mode) {
                runs_.push_back({&draw, mode, static_cast<uint32_t>(freeVertices_.size()), 0});
            }
            freeVertices_.insert(freeVertices_.end(), layer.vertices.begin() + i,
                                 layer.vertices.begin() + i + 3);
            runs_.back().count += 3;
        }
    }
    if (runs_.empty()) {
        return;
    }
    bool anyPlain = false;
    for (FreeRun& run : runs_) {
        // An interface sprite drawn untinted and about as large as its texture is read from the
        // full-size level alone by a program that does nothing but read it: a software rasteriser
        // draws that on its fast path for 8-bit colour.
        run.plain = !fog && run.mode == static_cast<int>(FillMode::Sprite) && run.draw->texture &&
                    Untinted(&freeVertices_[run.first], run.count) &&
                    LargestShrink(&freeVertices_[run.first], run.count, *run.draw->texture, pixelsPerUnit) <=
                        MIPMAP_FREE_SHRINK;
        anyPlain = anyPlain || run.plain;
    }
    if (anyPlain) {
        // That fast path reads more slowly, clamped, for every block of pixels that reaches the
        // texture's edges, so a plain sprite's quad is drawn as its inside and a thin border.
        cutVertices_.clear();
        for (FreeRun& run : runs_) {
            const uint32_t first = static_cast<uint32_t>(cutVertices_.size());
            const uint32_t end = run.first + run.count;
            for (uint32_t i = run.first; i < end;) {
                if (run.plain && i + 6 <= end && CutQuad(&freeVertices_[i], pixelsPerUnit, cutVertices_)) {
                    i += 6;
                    continue;
                }
                cutVertices_.insert(cutVertices_.end(), freeVertices_.begin() + i,
                                    freeVertices_.begin() + i + 3);
                i += 3;
            }
            run.first = first;
            run.count = static_cast<uint32_t>(cutVertices_.size()) - first;
        }
        freeVertices_.swap(cutVertices_);
    }
    if (!rehearsing_ && std::any_of(runs_.begin(), runs_.end(), [](const FreeRun& run) {
            return run.mode == static_cast<int>(FillMode::Glyph);
        })) {
        UploadAtlas();
    }

    glBindVertexArray(freeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, freeBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(freeVertices_.size() * sizeof(FreeVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(freeVertices_.size() * sizeof(FreeVertex)),
                    freeVertices_.data());

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rehearsing_ ? rehearsalAtlas_ : atlasTexture_);
    glBindSampler(1, 0);
    const float atlasSize[2] = {static_cast<float>(rehearsing_ ? 1 : atlas_.width()),
                                static_cast<float>(rehearsing_ ? 1 : atlasHeight_)};
    const Variant* current = nullptr;
    for (const FreeRun& run : runs_) {
        const bool plain = run.plain;
        // On the first screen the screen layer is drawn by the world's programs, with neither
        // fog nor vignette (factors of exactly 0: the same pixels), which read the inputs the
        // world's do: a software rasteriser then builds one triangle set-up routine for both
        // (about 6 ms before the first frame).
        const bool fogged = fog || firstScreen_;
        Variant& program = plain ? plainSprite_ : free_[(fogged ? FILL_MODES : 0) + run.mode];
        if (!Ready(program)) {
            continue;
        }
        if (&program != current) {
            current = &program;
            program.shader.Use();
            glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjection.data());
            glUniform1i(program.texture, 0);
            glUniform1i(program.atlas, 1);
            glUniform2fv(program.atlasSize, 1, atlasSize);
            SetVector(program.eye, frame.cameraPosition);
            glUniform3f(program.fogColor, frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
            glUniform1f(program.fogFactor, fog ? FOG_FACTOR : 0.0f);
            const std::array<float, 2> noVignette{0.0f, vignette_[1]};
            glUniform2fv(program.vignette, 1, fog ? vignette_.data() : noVignette.data());
            glUniform4fv(program.vignettePixel, 1, vignettePixel_.data());
        }
        if (run.mode == static_cast<int>(FillMode::Sprite)) {
            BindTexture(run.draw->texture, plain ? levelZeroSampler_ : clampSampler_);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
    }
}
