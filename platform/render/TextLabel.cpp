/*
 * Binds the label's text, font size, colour, alignment and box to named fields, each tied directly
 * to its member.
 */
#include "platform/render/TextLabel.h"

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.Field("text", &TextLabel::text_)
        .Field("fontSize", &TextLabel::fontSize_)
        .Field("color", &TextLabel::color_)
        .Field("alignment", &TextLabel::alignment_)
        .Field("size", &TextLabel::size_);
}

static ComponentRegistration<TextLabel> registration("TextLabel");
