/*
 * Gives a node's component list on demand: Edit creates a missing list or clones a shared one,
 * while reads of a missing list get one static empty vector.
 */
#include "platform/content/TemplateComponents.h"

std::vector<TemplateComponent>& TemplateComponents::Edit() {
    if (!list_) {
        list_ = std::make_shared<std::vector<TemplateComponent>>();
    } else if (list_.use_count() > 1) {
        list_ = std::make_shared<std::vector<TemplateComponent>>(*list_);
    }
    return *list_;
}

const std::vector<TemplateComponent>& TemplateComponents::list() const {
    static const std::vector<TemplateComponent> none;
    return list_ ? *list_ : none;
}
