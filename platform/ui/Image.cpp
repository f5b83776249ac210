/*
 * Registers the image component, adding a sprite to the shared graphic fields.
 */
#include "platform/ui/Image.h"

void Image::Describe(TypeBuilder<Image>& t) {
    DescribeBase(t);
    t.Field("sprite", &Image::sprite_);
}

static ComponentRegistration<Image> registration("Image");
