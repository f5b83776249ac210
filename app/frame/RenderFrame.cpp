/*
 * Collects coloured triangles in one shared vertex list, cut into runs. Begin opens a run at the
 * list's current end, and Quad and Triangle extend the last run, so a Begin must come before
 * either.
 */
#include "app/frame/RenderFrame.h"

#include "platform/render/Sprite.h"

void FreeLayer::Begin(std::shared_ptr<const Sprite> texture, float depth) {
    FreeDraw draw;
    draw.texture = std::move(texture);
    draw.first = static_cast<uint32_t>(vertices.size());
    draw.depth = depth;
    draws.push_back(std::move(draw));
}

void FreeLayer::Quad(const Vector3 corners[4], Vector2 uvMin, Vector2 uvMax, Color color, FillMode mode) {
    const Vector2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    const float m = static_cast<float>(mode);
    // Two triangles share the diagonal from corner 0 to corner 2.
    for (int index : {0, 1, 2, 0, 2, 3}) {
        const Vector3& p = corners[index];
        vertices.push_back(
            {p.x, p.y, p.z, uvs[index].x, uvs[index].y, color.r, color.g, color.b, color.a, m});
    }
    draws.back().count += 6;
}

void FreeLayer::Triangle(const Vector3 p[3], const Color c[3], FillMode mode) {
    const float m = static_cast<float>(mode);
    for (int i = 0; i < 3; ++i) {
        vertices.push_back({p[i].x, p[i].y, p[i].z, 0.0f, 0.0f, c[i].r, c[i].g, c[i].b, c[i].a, m});
    }
    draws.back().count += 3;
}

// Matrices, sky colours, clip planes and focus distance keep their old values until they are set
// again.
void RenderFrame::Clear() {
    hasCamera = false;
    vignette = 0.0f;
    depthOfField = false;
    opaque.clear();
    overlays.clear();
    transparent.clear();
    world.Clear();
    screen.Clear();
}
