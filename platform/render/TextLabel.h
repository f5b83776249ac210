#pragma once
// Text shown in the 3D scene (the drone's name, door captions, the "x1" labels of bonus walls):
// drawn in its entity's XY plane, facing -Z, `fontSize` world units per line, placed in its
// box of `size` by the alignment. Hiding the entity hides the label.

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/TextAlignment.h"

#include <string>

class TextLabel : public Component {
public:
    static void Describe(TypeBuilder<TextLabel>& t);

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
    // The box the text is aligned in, centred on the entity, in local units.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size) { size_ = size; }

private:
    std::string text_;
    float fontSize_ = 1.0f;
    Color color_ = Color::white;
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
    Vector2 size_{4.0f, 1.0f};
};
