#pragma once
// One variant of the end screen (success or fail): its root object, which is switched on when
// the variant is shown, the title that slides in from above and the button that pops in.

#include "core/Ref.h"
#include "platform/content/TypeRegistry.h"

class RectTransform;

namespace TamberTemplate {

struct EndPanelContainer {
    Ref<RectTransform> self;
    Ref<RectTransform> title;
    Ref<RectTransform> continueButton;

    static void Describe(TypeBuilder<EndPanelContainer>& t);
};

} // namespace TamberTemplate
