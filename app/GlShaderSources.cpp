/*
 * Holds the GLSL bodies of the renderer's programs as raw strings. The full-screen vertex stage
 * feeds both the sky and the vignette through v_ndc, while the surface and free programs each have
 * their own vertex and fragment pair. What a fragment stage takes in must match its vertex stage's
 * outputs in name and type, or the program will not link. Colours leave premultiplied by alpha, so
 * blending has to add the source colour as it is.
 */
#include "app/GlShaderSources.h"

namespace GlShaderSources {

// Needs no vertex buffer, because the corners come from gl_VertexID: 0 gives (-1,-1), 1 gives
// (3,-1) and 2 gives (-1,3). After clipping, v_ndc runs from -1 to 1 across the viewport. With z
// equal to w, the depth lands on the far plane.
const char* const FULL_SCREEN_VERTEX = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// With a camera, the pixel is taken back to a point on the far plane, and the y of the unit vector
// from the eye to it is the height: 0 at the horizon, 1 straight up. The top colour is reached in
// full at 0.55, about 33 degrees up. Without a camera the height just runs from -0.25 at the
// bottom of the viewport to 0.75 at the top.
const char* const SKY_FRAGMENT = R"(
precision highp float;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
uniform vec4 u_top;
uniform vec4 u_horizon;
uniform int u_hasCamera;
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
void main() {
    float height;
    if (u_hasCamera == 1) {
        vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
        height = normalize(far.xyz / far.w - u_eye).y;
    } else {
        height = v_ndc.y * 0.5 + 0.25;
    }
    vec3 sky = mix(u_horizon.rgb, u_top.rgb, smoothstep(0.0, 0.55, height));
    // Below the horizon the haze darkens a little, as over distant ground.
    sky = mix(sky, u_horizon.rgb * 0.88, smoothstep(0.0, -0.35, height));
    o_color = vec4(sky, 1.0);
}
)";

// Scales the position so the longer side spans -1 to 1 and the shade stays round on screen. At an
// aspect of 2 a corner is (1, 0.5), length 1.12, and gets about 94% of u_intensity; within 0.35 of
// the middle nothing darkens. Black premultiplied by any alpha is still black, so only alpha
// carries the shade.
const char* const VIGNETTE_FRAGMENT = R"(
precision highp float;
uniform float u_intensity;
uniform float u_aspect;
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
void main() {
    vec2 p = v_ndc * vec2(u_aspect, 1.0) / max(u_aspect, 1.0);
    float shade = u_intensity * smoothstep(0.35, 1.25, length(p));
    o_color = vec4(0.0, 0.0, 0.0, shade);
}
)";

// The four a_model vectors are the columns of the model matrix. a_uvTransform holds the offset in
// xy and the scale in zw: u = 0.5 with scale 0.5 and offset 0.25 stays 0.5. The untransformed
// position and uv are passed on too, since cracks and road paint are laid out in the mesh's own
// coordinates.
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
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_local;
out vec2 v_uv;
out vec2 v_meshUv;
out vec4 v_color;
out vec4 v_emission;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_local = a_position;
    v_meshUv = a_uv;
    v_uv = a_uv * a_uvTransform.zw + a_uvTransform.xy;
    v_color = a_color;
    v_emission = a_emission;
    gl_Position = u_viewProjection * world;
}
)";

// The facet normal is turned towards the eye, so both sides of a face are lit. Texels arrive
// premultiplied and are divided by their alpha, so that lighting works on the plain colour; alpha
// is multiplied back at the very end. u_shader 1 skips the lighting, 2 cuts alpha down to the
// crack lines with v_emission.w as their strength, and 3 paints road lines, dashed for one unit of
// v and blank for the next. Fog comes after emission, so glowing surfaces fade as well: 50 units
// at density 0.01 gives 1 - exp(-0.25), about 22%.
const char* const SURFACE_FRAGMENT = R"(
precision highp float;
precision highp int;
uniform int u_shader;
uniform int u_hasTexture;
uniform sampler2D u_texture;
uniform vec3 u_eye;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
in vec3 v_world;
in vec3 v_local;
in vec2 v_uv;
in vec2 v_meshUv;
in vec4 v_color;
in vec4 v_emission;
layout(location = 0) out vec4 o_color;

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

void main() {
    vec3 toEye = u_eye - v_world;
    vec3 normal = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (dot(normal, toEye) < 0.0) {
        normal = -normal;
    }
    vec4 base = v_color;
    if (u_hasTexture == 1) {
        vec4 texel = texture(u_texture, v_uv);
        base *= vec4(texel.a > 0.0 ? texel.rgb / texel.a : vec3(0.0), texel.a);
    }
    float alpha = base.a;
    if (u_shader == 2) {
        // Cracks: drawn on the face's own plane, in the mesh's units.
        vec3 facet = abs(normalize(cross(dFdx(v_local), dFdy(v_local))));
        vec2 plane = facet.x > facet.y && facet.x > facet.z ? v_local.yz
                   : (facet.y > facet.z ? v_local.xz : v_local.xy);
        alpha *= Cracks(plane * 4.0 + 17.0) * clamp(v_emission.w, 0.0, 1.0);
    }
    if (u_shader == 3) {
        // Road paint: edge lines and a dashed centre line.
        float across = v_meshUv.x;
        float aa = fwidth(across) * 1.5;
        float edges = 1.0 - smoothstep(0.035, 0.035 + aa, min(across, 1.0 - across));
        float dash = step(fract(v_meshUv.y * 0.5), 0.5);
        float centre = (1.0 - smoothstep(0.012, 0.012 + aa, abs(across - 0.5))) * dash;
        base.rgb = mix(base.rgb, vec3(0.92, 0.92, 0.88), max(edges, centre));
    }
    vec3 rgb = base.rgb;
    if (u_shader != 1) {
        float light = max(dot(normal, -u_lightDirection), 0.0);
        rgb *= u_ambient + u_lightColor * light;
    }
    rgb += v_emission.rgb;
    float distance = length(toEye) * u_fogDensity;
    float fog = 1.0 - exp(-distance * distance);
    rgb = mix(rgb, u_fogColor, fog);
    o_color = vec4(rgb * alpha, alpha);
}
)";

// Positions go straight to u_viewProjection with no model matrix. The mode travels as a float, and
// adding 0.5 before truncation recovers the whole number even from 2.9999. It is flat because a
// blend of two modes would mean nothing.
const char* const FREE_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
flat out int v_mode;
void main() {
    v_world = a_position;
    v_uv = a_uv;
    v_color = a_color;
    v_mode = int(a_mode + 0.5);
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Mode 1 multiplies by the texture, 2 draws a glyph from a distance field whose outline lies at
// 0.5, 3 is a disc with a smoothed rim and 4 a soft blob, down to a quarter at half radius; any
// other value leaves the plain colour. Glyph uvs are in atlas pixels, hence the division by
// u_atlasSize. Fog mixes towards the fog colour times alpha, as the colour is already
// premultiplied and clear pixels must stay clear.
const char* const FREE_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_texture;
uniform sampler2D u_atlas;
uniform vec2 u_atlasSize;
uniform int u_fog;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
flat in int v_mode;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 color = vec4(v_color.rgb * v_color.a, v_color.a);
    if (v_mode == 1) {
        color *= texture(u_texture, v_uv);
    } else if (v_mode == 2) {
        float field = texture(u_atlas, v_uv / u_atlasSize).r;
        float width = max(fwidth(field) * 0.7, 0.004);
        color *= smoothstep(0.5 - width, 0.5 + width, field);
    } else if (v_mode == 3) {
        float r = length(v_uv * 2.0 - 1.0);
        float width = max(fwidth(r), 0.01);
        color *= 1.0 - smoothstep(1.0 - width, 1.0, r);
    } else if (v_mode == 4) {
        float r = length(v_uv * 2.0 - 1.0);
        float fade = 1.0 - smoothstep(0.0, 1.0, r);
        color *= fade * fade;
    }
    if (u_fog == 1) {
        float distance = length(u_eye - v_world) * u_fogDensity;
        float fog = 1.0 - exp(-distance * distance);
        color.rgb = mix(color.rgb, u_fogColor * color.a, fog);
    }
    o_color = color;
}
)";

} // namespace GlShaderSources
