/*
 * Registers the three references of an end-screen variant by name, so scene data can fill them in.
 */
#include "template/EndPanelContainer.h"

#include "platform/ui/RectTransform.h"

namespace TamberTemplate {

void EndPanelContainer::Describe(TypeBuilder<EndPanelContainer>& t) {
    t.Field("self", &EndPanelContainer::self)
        .Field("title", &EndPanelContainer::title)
        .Field("continueButton", &EndPanelContainer::continueButton);
}

} // namespace TamberTemplate
