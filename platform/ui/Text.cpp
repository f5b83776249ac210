/*
 * Registers the text component and its fields; new texts start dark grey, not Graphic's white.
 */
#include "platform/ui/Text.h"

void Text::Describe(TypeBuilder<Text>& t) {
    DescribeBase(t);
    t.Field("text", &Text::text_).Field("fontSize", &Text::fontSize_).Field("alignment", &Text::alignment_);
}

static ComponentRegistration<Text> registration("Text");

Text::Text() {
    color_ = {0.196f, 0.196f, 0.196f, 1.0f};
}
