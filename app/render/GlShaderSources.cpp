/*
 * Holds GLSL text for the sky, the surfaces, free geometry and the passes that blur and stretch
 * the picture. The pieces carry no #version line, and several call functions or test macros they
 * do not define, so those must stand ahead of them in the assembled source. Colour is
 * premultiplied by alpha in the surface and free shaders, and fog and paint are mixed in on the
 * same terms. Opaque surfaces can put a blur amount in alpha instead, which the blur pass uses as
 * a weight and passes on for the overlay to blend by.
 */
#include "app/render/GlShaderSources.h"

namespace GlShaderSources {

// Drawn as three vertices without any attributes: gl_VertexID 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3), and clipping cuts the triangle to the viewport. With z equal to w it lies on the
// far plane, so against a depth buffer cleared to 1 a strict "less" test would reject it.
const char* const FULL_SCREEN_VERTEX = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A row has one more corner than it has cells. With 4 columns, vertex 7 is 7 % 5 = 2 across and 7
// / 5 = 1 up, so its x is 2 / 4 * 2 - 1 = 0. Index data for the grid must number its corners the
// same way.
const char* const SCREEN_GRID = R"(
// The corner `vertex` of the screen grid (GRID_COLUMNS x GRID_ROWS cells covering the viewport,
// its corners numbered row by row from the lower left), in normalised device coordinates.
vec2 GridPoint(int vertex) {
    ivec2 at = ivec2(vertex % (GRID_COLUMNS + 1), vertex / (GRID_COLUMNS + 1));
    return vec2(at) / vec2(GRID_COLUMNS, GRID_ROWS) * 2.0 - 1.0;
}
)";

// Dividing by max(aspect, 1) makes the longer side reach 1 whatever the shape. At an aspect of 2
// the corner (1, 1) becomes (1, 0.5), of length 1.12, where the shade is about 0.94 of
// u_vignette.x. VignetteKeepAt does no stretching itself, so u_vignettePixel must already include
// it, or the two ways of asking would disagree about the same point.
const char* const VIGNETTE = R"(
precision highp float;
// The vignette's intensity (0: none) and the picture's width over its height.
uniform vec2 u_vignette;
// Turns a pixel of the viewport the scene is drawn into (gl_FragCoord.xy) into the point
// VignetteKeep shades: xy scale, zw offset.
uniform vec4 u_vignettePixel;
// What the vignette leaves of the colour at `p`: the point of the picture in normalised device
// coordinates, stretched to the picture's shape so the shade falls off in circles.
float VignetteKeepStretched(vec2 p) {
    return 1.0 - u_vignette.x * smoothstep(0.35, 1.25, length(p));
}
// The same at the point `ndc` of the picture (1 untouched).
float VignetteKeep(vec2 ndc) {
    float aspect = u_vignette.y;
    return VignetteKeepStretched(ndc * vec2(aspect, 1.0) / max(aspect, 1.0));
}
// The same at a pixel of the viewport (gl_FragCoord.xy).
float VignetteKeepAt(vec2 pixel) {
    return VignetteKeepStretched(pixel * u_vignettePixel.xy + u_vignettePixel.zw);
}
)";

// Needs GridPoint and VignetteKeep ahead of it. With a camera, height is the sine of the ray's
// elevation, so the top colour is reached at 0.55, about 33 degrees up; the division by far.w is
// needed because the inverse projection gives a homogeneous point. Without a camera, height runs
// from -0.25 at the bottom edge to 0.75 at the top, which puts the horizon a quarter of the way up
// the picture.
const char* const SKY_VERTEX = R"(
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
uniform vec4 u_top;
uniform vec4 u_horizon;
uniform int u_hasCamera;
out vec3 v_sky;
vec3 SkyColor(float height) {
    vec3 sky = mix(u_horizon.rgb, u_top.rgb, smoothstep(0.0, 0.55, height));
    // Below the horizon the haze darkens a little, as over distant ground.
    return mix(sky, u_horizon.rgb * 0.88, smoothstep(0.0, -0.35, height));
}
void main() {
    vec2 p = GridPoint(gl_VertexID);
    float height = p.y * 0.5 + 0.25;
    if (u_hasCamera == 1) {
        // The ray through this corner to the far plane, and how steeply it rises.
        vec4 far = u_inverseViewProjection * vec4(p, 1.0, 1.0);
        height = normalize(far.xyz / far.w - u_eye).y;
    }
    // The gradient and the vignette are smooth enough that a colour per corner of a fine grid,
    // blended across the cell, is the colour per pixel to within a step of 8 bits.
    v_sky = SkyColor(height) * VignetteKeep(p);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The alpha of 1 is the sky's mark, which surfaces writing their circle stay just below. To the
// blur it also reads as fully out of focus.
const char* const SKY_FRAGMENT = R"(
precision highp float;
in vec3 v_sky;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = vec4(v_sky, 1.0);
}
)";

// The placement comes as four matrix columns in attributes. TEXTURED and SHADER_KIND must have the
// same values here and in SURFACE_FRAGMENT, or the outputs and inputs do not match. Kind 1 skips
// the lighting; kind 2 scales alpha by a_emission.w. The cross products replace an inverse
// transpose, and normalize removes the scale they bring. Flat outputs take one vertex's value, so
// the corners of a face should agree in normal and colour. Emission stays separate under a
// texture, which would otherwise tint it; untextured kind 3 adds it to the paint too, since the
// paint replaces the colour it was part of.
const char* const SURFACE_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
layout(location = 7) in vec4 a_emission;
layout(location = 8) in vec4 a_uvTransform;
layout(location = 9) in vec3 a_normal;
uniform mat4 u_viewProjection;
uniform vec3 u_eye;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec3 v_toEye;
// The clip position's x, y and w: the point of the picture, divided out per pixel.
out vec3 v_clip;
// The faces are flat, so their light is the same over the whole triangle and worked out here
// once: the lit colour, premultiplied by its alpha (emission added unless a texture scales the
// colour first), flat so nothing is interpolated across a triangle.
flat out vec4 v_color;
#if TEXTURED
flat out vec3 v_emission;
out vec2 v_uv;
#endif
#if SHADER_KIND == 2
out vec3 v_local;
// Which way the face looks in the mesh's units, by size of each axis.
flat out vec3 v_facet;
#endif
#if SHADER_KIND == 3
out vec2 v_meshUv;
// The road paint, lit and premultiplied like v_color.
flat out vec3 v_paint;
#endif
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_toEye = u_eye - world.xyz;
    float alpha = a_color.a;
#if SHADER_KIND == 2
    alpha *= clamp(a_emission.w, 0.0, 1.0);
#endif
    vec3 light = vec3(1.0);
#if SHADER_KIND != 1
    // The face's normal in the world (columns' cross products turn normals with the placement,
    // stretched or mirrored), turned to the eye: every point of a flat face lies on one side of it.
    vec3 normal = normalize(cross(a_model1.xyz, a_model2.xyz) * a_normal.x +
                            cross(a_model2.xyz, a_model0.xyz) * a_normal.y +
                            cross(a_model0.xyz, a_model1.xyz) * a_normal.z);
    normal = dot(normal, v_toEye) < 0.0 ? -normal : normal;
    light = u_ambient + u_lightColor * max(dot(normal, -u_lightDirection), 0.0);
#endif
#if TEXTURED
    v_color = vec4(a_color.rgb * light * alpha, alpha);
    v_emission = a_emission.rgb * alpha;
    v_uv = a_uv * a_uvTransform.zw + a_uvTransform.xy;
#else
    v_color = vec4((a_color.rgb * light + a_emission.rgb) * alpha, alpha);
#endif
#if SHADER_KIND == 2
    v_local = a_position;
    v_facet = abs(a_normal);
#endif
#if SHADER_KIND == 3
    v_meshUv = a_uv;
    v_paint = vec3(0.92, 0.92, 0.88) * light * alpha;
#if !TEXTURED
    v_paint += a_emission.rgb * alpha;
#endif
#endif
    gl_Position = u_viewProjection * world;
    v_clip = gl_Position.xyw;
}
)";

// Needs VignetteKeep and CircleOfConfusion ahead of it. Emission follows the road paint so that
// paint glows too, and fog comes after both; its colour is scaled by alpha to stay premultiplied.
// u_fogFactor is negative, -density^2 / ln 2: a density of 0.01 gives 0.63 fog at distance 100.
// Cracks compares the two nearest cell points, whose distances are equal on a border, and kind 2
// multiplies by the result, so just the lines remain. Its plane drops the axis the face mostly
// looks along. Dashes cover v from 0 to 1 and leave 1 to 2 bare. In v_clip, z holds the clip w.
const char* const SURFACE_FRAGMENT = R"(
precision highp float;
precision highp int;
uniform sampler2D u_texture;
uniform vec3 u_fogColor;
// The fog is 1 - exp(-(density * distance)^2), here 1 - exp2(distance^2 * u_fogFactor).
uniform float u_fogFactor;
// 1 where the surfaces are opaque: alpha then carries each pixel's circle of confusion for the
// depth of field (0 where they are blended over what is there, which keeps its alpha).
uniform float u_circleInAlpha;
in vec3 v_toEye;
in vec3 v_clip;
flat in vec4 v_color;
#if TEXTURED
flat in vec3 v_emission;
in vec2 v_uv;
#endif
#if SHADER_KIND == 2
in vec3 v_local;
flat in vec3 v_facet;
#endif
#if SHADER_KIND == 3
in vec2 v_meshUv;
flat in vec3 v_paint;
#endif
layout(location = 0) out vec4 o_color;

#if SHADER_KIND == 2
uint Hash(ivec2 cell) {
    uint h = uint(cell.x) * 374761393u + uint(cell.y) * 668265263u;
    h = (h ^ (h >> 13u)) * 1274126177u;
    return h ^ (h >> 16u);
}

vec2 CellPoint(ivec2 cell) {
    uint h = Hash(cell);
    return vec2(float(h & 0xffffu), float(h >> 16u)) / 65535.0;
}

// How close a point of the face plane is to the border between two cells of a jittered grid:
// 1 on a crack line, 0 away from it.
float Cracks(vec2 p) {
    ivec2 base = ivec2(floor(p));
    vec2 f = fract(p);
    float nearest = 8.0;
    float second = 8.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            ivec2 offset = ivec2(x, y);
            vec2 d = vec2(offset) + CellPoint(base + offset) - f;
            float distance = dot(d, d);
            if (distance < nearest) {
                second = nearest;
                nearest = distance;
            } else if (distance < second) {
                second = distance;
            }
        }
    }
    float edge = sqrt(second) - sqrt(nearest);
    float width = fwidth(edge);
    return 1.0 - smoothstep(0.04, 0.04 + max(width, 0.02), edge);
}
#endif

void main() {
    // Everything is premultiplied by alpha from here on.
    vec3 rgb = v_color.rgb;
    float alpha = v_color.a;
#if TEXTURED
    // The texel is premultiplied too: scaling the lit colour by it covers its alpha as well.
    vec4 texel = texture(u_texture, v_uv);
    rgb *= texel.rgb;
    alpha *= texel.a;
#endif
#if SHADER_KIND == 3
    // Road paint: edge lines and a dashed centre line.
    float across = v_meshUv.x;
    float aa = fwidth(across) * 1.5;
    float edges = 1.0 - smoothstep(0.035, 0.035 + aa, min(across, 1.0 - across));
    float dash = step(fract(v_meshUv.y * 0.5), 0.5);
    float centre = (1.0 - smoothstep(0.012, 0.012 + aa, abs(across - 0.5))) * dash;
#if TEXTURED
    rgb = mix(rgb, v_paint * texel.a, max(edges, centre));
#else
    rgb = mix(rgb, v_paint, max(edges, centre));
#endif
#endif
#if TEXTURED
    rgb += v_emission * texel.a;
#endif
#if SHADER_KIND == 2
    // Cracks: drawn on the face's own plane, in the mesh's units.
    vec2 plane = v_facet.x > v_facet.y && v_facet.x > v_facet.z ? v_local.yz
               : (v_facet.y > v_facet.z ? v_local.xz : v_local.xy);
    float crack = Cracks(plane * 4.0 + 17.0);
    rgb *= crack;
    alpha *= crack;
#endif
    float fog = 1.0 - exp2(dot(v_toEye, v_toEye) * u_fogFactor);
    // The vignette reads the point of the picture from the clip position carried from the
    // corners, not from gl_FragCoord: a software rasteriser makes a pixel's x and y there at a
    // cost of their own, more than the division here (surface programs read its w alone).
    rgb = mix(rgb, u_fogColor * alpha, fog) * VignetteKeep(v_clip.xy / v_clip.z);
    // The circle stops short of a whole 1, which marks the sky.
    // How far along the view the pixel lies: the clip w of a perspective projection.
    float circle = min(CircleOfConfusion(1.0 / gl_FragCoord.w), 254.0 / 255.0);
    o_color = vec4(rgb, mix(alpha, circle, u_circleInAlpha));
}
)";

// Positions are already in world space, so there is no model matrix. FOG and MODE must match those
// given to FREE_FRAGMENT, since they decide which outputs exist. A colour of (1, 0.5, 0) at alpha
// 0.5 leaves here as (0.5, 0.25, 0, 0.5).
const char* const FREE_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
#if FOG
out vec3 v_world;
#endif
#if MODE != 0
out vec2 v_uv;
#endif
out vec4 v_color;
void main() {
#if FOG
    v_world = a_position;
#endif
#if MODE != 0
    v_uv = a_uv;
#endif
    // Premultiplied here rather than per pixel.
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// MODE picks how the vertex colour is shaped: 0 leaves it as it is, 1 multiplies by a texture, 2
// cuts a glyph-like edge where the atlas field crosses 0.5, 3 draws a disc, 4 a soft glow and 5
// ignores the colour. Halfway out, the glow is 0.5 squared, or 0.25. Modes 1 and 5 need
// premultiplied texels, as the fog assumes. In mode 2, v_uv counts atlas texels. The lower limits
// on width keep smoothstep's two edges apart where the derivative is zero. With FOG,
// VignetteKeepAt must stand ahead of this source; without it, neither fog nor vignette is applied.
const char* const FREE_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_texture;
uniform sampler2D u_atlas;
uniform vec2 u_atlasSize;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
// The fog is 1 - exp(-(density * distance)^2), here 1 - exp2(distance^2 * u_fogFactor).
uniform float u_fogFactor;
#if FOG
in vec3 v_world;
#endif
#if MODE != 0
in vec2 v_uv;
#endif
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 color = v_color;
#if MODE == 1
    color *= texture(u_texture, v_uv);
#elif MODE == 2
    float field = texture(u_atlas, v_uv / u_atlasSize).r;
    float width = max(fwidth(field) * 0.7, 0.004);
    color *= smoothstep(0.5 - width, 0.5 + width, field);
#elif MODE == 3
    float r = length(v_uv * 2.0 - 1.0);
    float width = max(fwidth(r), 0.01);
    color *= 1.0 - smoothstep(1.0 - width, 1.0, r);
#elif MODE == 4
    float r = length(v_uv * 2.0 - 1.0);
    float fade = 1.0 - smoothstep(0.0, 1.0, r);
    color *= fade * fade;
#elif MODE == 5
    // A sprite drawn untinted: the texture alone.
    color = texture(u_texture, v_uv);
#endif
#if FOG
    vec3 toEye = u_eye - v_world;
    float fog = 1.0 - exp2(dot(toEye, toEye) * u_fogFactor);
    color.rgb = mix(color.rgb, u_fogColor * color.a, fog) * VignetteKeepAt(gl_FragCoord.xy);
#endif
    o_color = color;
}
)";

// The depth of field works on the scene drawn into a texture with its depth, whose opaque
// surfaces leave their circle of confusion in alpha. The circle of
// confusion (0 sharp .. 1 fully soft) grows with how far a point's distance along the view is
// from the focus distance, relative to the larger of the two, so a step nearer than the focus
// counts as much as a long way beyond it: sharp from 0.6 to 1.67 times the focus distance, a
// third soft at four times it, fully soft far off (and right at the lens). The blur is a small
// copy of the picture, which carries the circle on in alpha.
const char* const DOF_CIRCLE_OF_CONFUSION = R"(
// The focus distance; 0 when nothing is blurred, which makes every circle 1.
uniform float u_focusDistance;
// The circle of confusion of a point `distance` along the view.
float CircleOfConfusion(float distance) {
    float away = abs(distance - u_focusDistance) / max(distance, u_focusDistance);
    float t = clamp((away - 0.4) / 0.6, 0.0, 1.0);
    return t * t;
}
)";

// A sharp tap with alpha 0 counts 0.05 and a fully soft one 1.05, so the soft one weighs 21 times
// as much at the same position. SHARP_WEIGHT also keeps total above zero when every tap is sharp,
// which the division relies on. The circle is taken from the centre tap alone, so a neighbour's
// softness does not spread into alpha.
const char* const DOF_BLUR_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_scene;
// The spacing of the taps in the scene's texture coordinates.
uniform vec2 u_step;
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
// Made straight from the scene, a texel of the blur for each block of the scene it covers:
// three filtered taps a side, the outer ones u_step from the centre, each the mean of the 2 x 2
// texels around it where the scene is four times the blur's size (as on a phone): weights of
// 0.3, 0.4, 0.3 over six texels of eight, the same down, which the stretch back over the scene
// smooths further. A tap counts as much as it is itself out of focus, so a sharp thing never
// smears into the soft background around it.
const float WEIGHTS[3] = float[3](0.3, 0.4, 0.3);
const float SHARP_WEIGHT = 0.05;
void main() {
    vec2 uv = v_ndc * 0.5 + 0.5;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    float circle = 0.0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            vec4 tap = texture(u_scene, uv + vec2(float(x - 1), float(y - 1)) * u_step);
            float w = WEIGHTS[x] * WEIGHTS[y] * (tap.a + SHARP_WEIGHT);
            sum += tap.rgb * w;
            total += w;
            if (x == 1 && y == 1) {
                circle = tap.a;
            }
        }
    }
    o_color = vec4(sum / total, circle);
}
)";

// The triangle of FULL_SCREEN_VERTEX at a depth of the caller's choosing. As w is 1, u_depth is a
// normalised device depth and must lie within -1 to 1 or the triangle is clipped away. A depth
// test can then limit the overlay to one side of that depth.
const char* const DOF_OVERLAY_VERTEX = R"(
uniform float u_depth;
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, u_depth, 1.0);
}
)";

// The circle serves as opacity. Under premultiplied blending (one, one minus source alpha) a
// circle of 0.25 gives a quarter blur and three quarters of the scene beneath, and 0 leaves the
// scene untouched.
const char* const DOF_OVERLAY_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_blur;
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 blurred = texture(u_blur, v_ndc * 0.5 + 0.5);
    o_color = vec4(blurred.rgb * blurred.a, blurred.a);
}
)";

// Takes 30 vertices, six to a rectangle. With a border of 0.1, vertex 8 is corner 2 of part 1: p
// starts as (0, 1), picks (0, 0.1) from the lower strip and lands at (-1, -0.8). Neighbouring
// rectangles take their shared edges from the same lo and hi, so they meet without gap or overlap.
// A border of 0 collapses the four strips and leaves the inside covering the whole viewport.
const char* const COMPOSITE_VERTEX = R"(
// The viewport's width and height of the border (0 to 0.5 of the viewport each way).
uniform vec2 u_border;
out vec2 v_uv;
void main() {
    // Five rectangles of two triangles each that tile the viewport: its inside, then the
    // border around it (below, above, left, right). A software rasteriser reads a texture
    // clamped at its edges more slowly, for every block of pixels that reaches them, so the
    // blocks that do are kept to a thin border.
    int corner = gl_VertexID % 6;
    vec2 p = vec2(corner == 1 || corner == 3 || corner == 4 ? 1.0 : 0.0,
                  corner == 2 || corner == 4 || corner == 5 ? 1.0 : 0.0);
    vec2 lo = u_border;
    vec2 hi = 1.0 - u_border;
    int part = gl_VertexID / 6;
    vec4 rect = part == 0 ? vec4(lo, hi)
              : part == 1 ? vec4(0.0, 0.0, 1.0, lo.y)
              : part == 2 ? vec4(0.0, hi.y, 1.0, 1.0)
              : part == 3 ? vec4(0.0, lo.y, lo.x, hi.y)
                          : vec4(hi.x, lo.y, 1.0, hi.y);
    p = vec2(p.x == 0.0 ? rect.x : rect.z, p.y == 0.0 ? rect.y : rect.w);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pairs with the v_uv of COMPOSITE_VERTEX. Alpha is copied along with the colour, and the
// smoothing is whatever filter the bound texture or sampler has. Any arithmetic added here would
// give up the fast path.
const char* const STRETCH_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_picture;
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
void main() {
    // Nothing but the filtered read: a software rasteriser stretches such a pass on its own
    // fast path for 8-bit colour.
    o_color = texture(u_picture, v_uv);
}
)";

// The defines come first because GridPoint uses them, and each needs a line of its own. Taking the
// numbers from the C++ constants keeps the shader's corner numbering in step with geometry counted
// from the same constants.
std::string GridHeader() {
    return "#define GRID_COLUMNS " + std::to_string(GRID_COLUMNS) + "\n#define GRID_ROWS " +
           std::to_string(GRID_ROWS) + "\n" + SCREEN_GRID;
}

} // namespace GlShaderSources
