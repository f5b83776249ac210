#pragma once
// The tutorial hand panel: an animated hand taps, drags or circles while an upper-cased
// instruction explains the gesture.

#include <string>

#include "core/Ref.h"
#include "game/Panel.h"

class Image;
class RectTransform;
class Text;

class TutorialPanel : public Panel {
public:
    enum class DragDir : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

    Ref<Image> hand;
    Ref<Text> instruction;

    void StartTutorialCircle(RectTransform* circleTransform, const std::string& tutorialS, float circleSpeed,
                             bool resetTextPos);
    bool EndTutorial(bool force);
    void CloseHand();
};

template <> struct EnumNames<TutorialPanel::DragDir> {
    static inline const std::vector<std::string_view> names{"Up", "Right", "Down", "Left"};
};
