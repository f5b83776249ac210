#pragma once
// The depth-of-field pass of GlRenderer. Begin points drawing at a scene target with colour
// and depth: the caller's own when it draws into one at the picture's size (nothing to copy
// afterwards), else one of this pass's. A picture whose long side is twice SCENE_LONG_SIDE or
// more has its scene drawn at half its size (1080 x 1920 at 540 x 960) and stretched back
// filtered, where much of it is softened by the blur anyway; the interface drawn on top
// afterwards stays sharp at full size. The
// renderer draws the 3D scene there, each opaque pixel's circle of confusion in alpha; Resolve
// then finishes the picture:
//   1. blur: a small blurred copy of the scene (its long side about BLUR_LONG_SIDE texels,
//      whatever the picture's size, so the softness is the same share of the screen at every
//      size), made in one pass straight from the scene, each tap weighted by its own circle
//      so sharp things do not smear into soft surroundings; the circle carried on in alpha;
//   2. overlay: the blurred copy laid over the scene, as opaque as it is out of focus, drawn
//      at the distance where the blur begins beyond the focus (and again where it begins
//      before it) so the depth test lets it onto the farther (nearer) pixels only: a pixel in
//      the sharp band is never touched, and the edge of a sharp thing stays crisp to the pixel.
//      The sky, marked with SKY_STENCIL by the renderer, is left as it is: a blurred gradient is
//      the same gradient;
//   3. with a target of this pass's own, the scene copied into the viewport of the framebuffer
//      that was bound before Begin.
// A scene drawn smaller is finished instead of 2 and 3 by two passes that only read a picture
// and write colour (a software rasteriser does such passes on a fast path of its own for
// 8-bit colour where no depth is attached, several times as fast as through a shader): the
// blurred copy laid over the scene's colour in place, each pixel taking as much of it as its
// alpha says it is out of focus (nothing where it is sharp, so a sharp edge stays crisp to the
// pixel; all of it in the sky, where a far silhouette then softens both ways), then the scene
// stretched over the viewport (into the colour alone of a caller's target).
// A point is sharp from 0.6 to 1.67 times the focus distance, a third soft at four times it
// and fully soft far off. Needs a current GL context from Init to destruction.

#include "app/frame/Letterbox.h"
#include "app/render/GlShader.h"
#include "app/render/OffscreenTarget.h"

#include <string>

class GlProgramCache;

class GlDepthOfField {
public:
    struct Settings {
        // Distances along the view, in world units.
        float focusDistance = 10.0f;
        float nearClip = 0.3f;
        float farClip = 1000.0f;
    };

    static constexpr int BLUR_LONG_SIDE = 240;
    // A picture whose long side holds this twice or more has its scene drawn at half its size.
    static constexpr int SCENE_LONG_SIDE = 960;
    // The stencil value of the sky's pixels in the scene target.
    static constexpr GLint SKY_STENCIL = 1;
    // Where the blur begins, as multiples of the focus distance (the circle of confusion's
    // sharp band).
    static constexpr float SHARP_NEAR = 0.6f;
    static constexpr float SHARP_FAR = 1.0f / 0.6f;

    GlDepthOfField();
    ~GlDepthOfField();
    GlDepthOfField(const GlDepthOfField&) = delete;
    GlDepthOfField& operator=(const GlDepthOfField&) = delete;

    // Builds the programs (through `cache` when there is one). False with the reason in `error`.
    bool Init(std::string& error, GlProgramCache* cache = nullptr);

    // Binds the scene target for a picture of `width` x `height`: `scene` when it is given,
    // has depth, is that size and the scene is drawn at full size, else one of this pass's
    // (sceneWidth x sceneHeight), remembering the framebuffer bound before. False (nothing
    // changed) when the driver refuses targets of that size.
    bool Begin(int width, int height, const OffscreenTarget* scene);
    // Makes the blurred copy of the scene (step 1). Returns the draw calls made.
    int Blur();
    // Finishes the picture (steps 2 and 3), after Blur. With a scene target of the caller's,
    // that target is left bound; else the scene is copied into `viewport` of the framebuffer
    // bound before Begin, which is left bound. Viewport and scissor end on `viewport`. Returns the draw calls
    // made (a copy is not one).
    int Resolve(const Settings& settings, Letterbox::PixelRect viewport);

    // The size of the scene target Begin bound.
    int sceneWidth() const { return scene_->width(); }
    int sceneHeight() const { return scene_->height(); }

private:
    // Draws the overlay at `distance` along the view where the depth test `test` passes.
    bool Overlay(const Settings& settings, float distance, GLenum test);
    // Draws the stretch program (in use, its picture bound) over a viewport of `width` x
    // `height` pixels: its inside, where every filtered read lies within the picture, apart
    // from a thin border that reaches its edges.
    void Stretch(int width, int height);

    GlShader blur_;
    GlShader overlay_;
    GlShader stretch_;
    GLint stretchPicture_ = -1;
    GLint stretchBorder_ = -1;
    struct {
        GLint scene, step;
    } blurUniforms_{};
    struct {
        GLint blur, depth;
    } overlayUniforms_{};
    OffscreenTarget ownScene_{OffscreenTarget::Attachments::ColorAndDepth};
    OffscreenTarget blurred_{OffscreenTarget::Attachments::Color};
    const OffscreenTarget* scene_ = nullptr;
    // The caller's target Begin was given, if any.
    const OffscreenTarget* picture_ = nullptr;
    GLuint emptyArray_ = 0;
    GLint previousFramebuffer_ = 0;
};
