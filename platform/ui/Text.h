#pragma once
// A UI text: a string laid out in the element's rect by the alignment, `fontSize` canvas units
// per line, in the colour. Lines break at '\n'; a front end may also wrap at the rect's width.

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAlignment.h"

#include <cstddef>
#include <string>
#include <string_view>

class Text : public Graphic {
public:
    static void Describe(TypeBuilder<Text>& t);

    Text();

    const std::string& text() const { return text_; }
    // Written into the kept string, so a text no longer than one shown before (or than the
    // room reserved) costs no allocation.
    void SetText(std::string_view text) { text_.assign(text); }
    void ReserveText(std::size_t length) { text_.reserve(length); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

private:
    std::string text_;
    int fontSize_ = 40;
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
};
