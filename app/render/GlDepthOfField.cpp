#include "app/render/GlDepthOfField.h"

#include "app/render/GlShaderSources.h"

#include <algorithm>
#include <cmath>

GlDepthOfField::GlDepthOfField() = default;

GlDepthOfField::~GlDepthOfField() {
    if (emptyArray_ != 0) {
        glDeleteVertexArrays(1, &emptyArray_);
    }
}

bool GlDepthOfField::Init(std::string& error, GlProgramCache* cache) {
    using namespace GlShaderSources;
    if (!blur_.Build("depth-of-field blur", FULL_SCREEN_VERTEX, DOF_BLUR_FRAGMENT, error, {}, cache) ||
        !overlay_.Build("depth-of-field overlay", DOF_OVERLAY_VERTEX, DOF_OVERLAY_FRAGMENT, error, {},
                        cache) ||
        !stretch_.Build("stretch", COMPOSITE_VERTEX, STRETCH_FRAGMENT, error, {}, cache)) {
        return false;
    }
    blurUniforms_ = {blur_.Uniform("u_scene"), blur_.Uniform("u_step")};
    overlayUniforms_ = {overlay_.Uniform("u_blur"), overlay_.Uniform("u_depth")};
    stretchPicture_ = stretch_.Uniform("u_picture");
    stretchBorder_ = stretch_.Uniform("u_border");
    glGenVertexArrays(1, &emptyArray_);
    return true;
}

bool GlDepthOfField::Begin(int width, int height, const OffscreenTarget* scene) {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const int divisor = std::max(width, height) >= 2 * SCENE_LONG_SIDE ? 2 : 1;
    const int sceneWidth = std::max(1, width / divisor);
    const int sceneHeight = std::max(1, height / divisor);
    const float k = std::max(1.0f, static_cast<float>(std::max(width, height)) / BLUR_LONG_SIDE);
    const int smallWidth = std::max(1, static_cast<int>(std::lround(width / k)));
    const int smallHeight = std::max(1, static_cast<int>(std::lround(height / k)));
    const bool external = divisor == 1 && scene != nullptr && scene->depthTexture() != 0 &&
                          scene->width() == width && scene->height() == height;
    if ((!external && !ownScene_.Resize(sceneWidth, sceneHeight)) ||
        !blurred_.Resize(smallWidth, smallHeight)) {
        return false;
    }
    previousFramebuffer_ = previous;
    picture_ = scene;
    scene_ = external ? scene : &ownScene_;
    scene_->Bind();
    return true;
}

bool GlDepthOfField::Overlay(const Settings& settings, float distance, GLenum test) {
    const float n = settings.nearClip;
    const float f = settings.farClip;
    if (!(distance > n && distance < f)) {
        return false;
    }
    // The depth a point at that distance has in the depth buffer, as the projection gives it.
    const float ndc = (f + n) / (f - n) - 2.0f * f * n / ((f - n) * distance);
    glDepthFunc(test);
    glUniform1f(overlayUniforms_.depth, ndc);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

void GlDepthOfField::Stretch(int width, int height) {
    // A filtered read reaches past the picture's edge only within about a texel of it, which is
    // at most half a pixel at these sizes (the picture is magnified); the rasteriser fetches up
    // to three pixels past a block's end.
    constexpr int BORDER_PIXELS = 8;
    if (width <= 2 * BORDER_PIXELS || height <= 2 * BORDER_PIXELS) {
        glUniform2f(stretchBorder_, 0.0f, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        return;
    }
    glUniform2f(stretchBorder_, static_cast<float>(BORDER_PIXELS) / static_cast<float>(width),
                static_cast<float>(BORDER_PIXELS) / static_cast<float>(height));
    glDrawArrays(GL_TRIANGLES, 0, 30);
}

int GlDepthOfField::Blur() {
    const OffscreenTarget& scene = *scene_;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyArray_);
    // The programs read their textures through unit 0 without sampler objects.
    glBindSampler(0, 0);

    blurred_.Bind();
    glViewport(0, 0, blurred_.width(), blurred_.height());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.colorTexture());
    blur_.Use();
    glUniform1i(blurUniforms_.scene, 0);
    // The outer taps three quarters of a blurred texel from the centre: where each covers a block
    // of 4 x 4 texels of the scene, every tap lies on a corner that 2 x 2 of them share.
    constexpr float TAP_SPACING = 0.75f;
    glUniform2f(blurUniforms_.step, TAP_SPACING / blurred_.width(), TAP_SPACING / blurred_.height());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return 1;
}

int GlDepthOfField::Resolve(const Settings& settings, Letterbox::PixelRect viewport) {
    int draws = 0;
    const OffscreenTarget& scene = *scene_;
    const bool stretched = scene.width() != viewport.width || scene.height() != viewport.height;
    glBindVertexArray(emptyArray_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    if (stretched) {
        // The blurred copy laid over the scene's colour in place, each pixel taking as much of it
        // as the scene's alpha says it is out of focus (none where it is sharp, all of it in the
        // sky, whose blur is the same gradient); then the scene stretched over the viewport. Both
        // passes only read a picture and write colour.
        scene.BindColor();
        glViewport(0, 0, scene.width(), scene.height());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ONE);
        stretch_.Use();
        glUniform1i(stretchPicture_, 0);
        glBindTexture(GL_TEXTURE_2D, blurred_.colorTexture());
        Stretch(scene.width(), scene.height());

        if (picture_ != nullptr) {
            picture_->BindColor();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
        }
        glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, scene.colorTexture());
        Stretch(viewport.width, viewport.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
        return 2;
    }
    const float focusDistance = std::max(settings.focusDistance, settings.nearClip);
    scene.Bind();
    glViewport(0, 0, scene.width(), scene.height());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    overlay_.Use();
    glUniform1i(overlayUniforms_.blur, 0);
    glBindTexture(GL_TEXTURE_2D, blurred_.colorTexture());
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, SKY_STENCIL, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    draws += Overlay(settings, focusDistance * SHARP_FAR, GL_LESS) ? 1 : 0;
    draws += Overlay(settings, focusDistance * SHARP_NEAR, GL_GREATER) ? 1 : 0;
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);

    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    if (&scene == &ownScene_) {
        // A straight copy into the viewport: no texture reads for a pixel that is only passed on.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
        glBlitFramebuffer(0, 0, scene.width(), scene.height(), viewport.x, viewport.y,
                          viewport.x + viewport.width, viewport.y + viewport.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    }
    return draws;
}
