#pragma once
// The renderer's GLSL programs, written in the subset GLSL 3.30 core and GLSL ES 3.00 share
// (GlShader adds the version line):
// - sky: a full-screen triangle shading each pixel by the height of its view ray;
// - surface: instanced meshes, flat-lit from the screen-space slope of the surface (every face
//   shows as a flat facet whatever normals the mesh has), with texture, emission, procedural
//   cracks, road paint and distance fog;
// - free: the triangles of sprites, glyphs, trails, particles and shadows, in the world or on
//   the screen;
// - vignette: darkens the corners of the scene before the UI goes on top.
// Every program writes colours premultiplied by alpha.

namespace GlShaderSources {

extern const char* const FULL_SCREEN_VERTEX;
extern const char* const SKY_FRAGMENT;
extern const char* const VIGNETTE_FRAGMENT;
extern const char* const SURFACE_VERTEX;
extern const char* const SURFACE_FRAGMENT;
extern const char* const FREE_VERTEX;
extern const char* const FREE_FRAGMENT;

} // namespace GlShaderSources
