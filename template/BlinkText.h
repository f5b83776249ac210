#pragma once
// Makes the text on its object pulse forever from its first frame: in alpha (down to 0.3 and
// back, 1 s each way) when `fadeOut` is set, otherwise in size (up to 1.2 about its centre and
// back). The alpha pulse never touches the size and the size pulse never touches the alpha.
// While its object is switched off the pulse rests, and it comes back where it would have been.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace TamberTemplate {

class BlinkText : public Component {
public:
    bool fadeOut = false;

    void OnStart() override;
    void OnActivated() override;
    void OnDeactivated() override;

    static void Describe(TypeBuilder<BlinkText>& t);

private:
    Tween pulse_;
};

} // namespace TamberTemplate
