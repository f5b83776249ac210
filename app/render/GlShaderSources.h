#pragma once
// The renderer's GLSL programs, written in the subset GLSL 3.30 core and GLSL ES 3.00 share
// (GlShader adds the version line):
// - sky: the screen grid (SCREEN_GRID), shaded at each corner by the height of its view ray;
// - surface: instanced meshes, flat-lit from the screen-space slope of the surface (every face
//   shows as a flat facet whatever normals the mesh has), with distance fog. One source, built
//   in variants by two defines (a software rasteriser runs both sides of a branch that varies
//   across the screen, so no pixel should carry code it does not use): SHADER_KIND (0
//   lit, 1 unlit, 2 procedural cracks, 3 road paint; the SurfaceShader numbers) and TEXTURED
//   (0 or 1, the "_MainTex" texture);
// - free: the triangles of sprites, glyphs, trails, particles and shadows, in the world or on
//   the screen, in variants by MODE (the FillMode numbers) and FOG (0 on the screen, 1 in the
//   world);
// - the vignette darkens the corners of the scene as it is drawn: the sky, the surfaces and
//   the free triangles of the world multiply their colour by what it leaves (VIGNETTE, in the
//   headers of all three), the screen layer is left alone;
// - depth of field: the opaque surfaces write each pixel's circle of confusion into alpha
//   (DOF_CIRCLE_OF_CONFUSION, in the surface's header), a small blurred copy of the scene made
//   from it in one pass carries it on, and the overlay that lays it over the sharp scene as far as each
//   point is out of focus, at a depth that the depth test turns into a mask; for a scene drawn
//   smaller than the picture, the composite instead: the scene stretched over the viewport
//   with the blurred copy laid over it where the scene's alpha says it is out of focus.
// Every program writes colours premultiplied by alpha.

#include <string>

namespace GlShaderSources {

// The screen grid the sky is drawn on: fine enough that what is shaded per corner (smooth
// across the screen) is what would be shaded per pixel, to within a step of 8 bits (at 12 x 24
// no pixel of a phone-sized picture moves by more than that from a per-pixel sky; each
// triangle a software rasteriser sets up costs several thousand instructions, so the grid is
// no finer). It is drawn by index, two triangles a cell, so each corner is shaded once for the
// cells around it.
constexpr int GRID_COLUMNS = 12;
constexpr int GRID_ROWS = 24;
constexpr int GRID_INDICES = GRID_COLUMNS * GRID_ROWS * 6;
// SCREEN_GRID with the grid's size, for a program's header.
std::string GridHeader();

extern const char* const SCREEN_GRID;
extern const char* const VIGNETTE;
extern const char* const FULL_SCREEN_VERTEX;
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;
extern const char* const SURFACE_VERTEX;
extern const char* const SURFACE_FRAGMENT;
extern const char* const FREE_VERTEX;
extern const char* const FREE_FRAGMENT;
extern const char* const DOF_CIRCLE_OF_CONFUSION;
extern const char* const DOF_BLUR_FRAGMENT;
extern const char* const DOF_OVERLAY_VERTEX;
extern const char* const DOF_OVERLAY_FRAGMENT;
extern const char* const COMPOSITE_VERTEX;
// A picture stretched over the viewport, filtered (also the blurred copy laid over a scene).
extern const char* const STRETCH_FRAGMENT;

} // namespace GlShaderSources
