/*
 * Adds the sprite, tint and flip fields to the materials field that DescribeBase contributes,
 * making one field list for the component.
 */
#include "platform/render/SpriteRenderer.h"

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    DescribeBase(t);
    t.Field("sprite", &SpriteRenderer::sprite_)
        .Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_);
}

static ComponentRegistration<SpriteRenderer> registration("SpriteRenderer");
