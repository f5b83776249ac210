#pragma once
// A UI text: a string laid out in the element's rect by the alignment, `fontSize` canvas units
// per line, in the colour. Lines break at '\n'; a front end may also wrap at the rect's width.

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAlignment.h"

#include <string>

class Text : public Graphic {
public:
    static void Describe(TypeBuilder<Text>& t);

    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

private:
    std::string text_;
    int fontSize_ = 40;
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
};
