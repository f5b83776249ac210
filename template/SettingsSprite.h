#pragma once
// The pair of icons a settings toggle shows: `on` while its setting is on, `off` otherwise.

#include "platform/content/TypeRegistry.h"
#include "platform/render/Sprite.h"

#include <memory>

namespace TamberTemplate {

struct SettingsSprite {
    std::shared_ptr<const Sprite> on;
    std::shared_ptr<const Sprite> off;

    const std::shared_ptr<const Sprite>& For(bool isOn) const { return isOn ? on : off; }

    static void Describe(TypeBuilder<SettingsSprite>& t);
};

} // namespace TamberTemplate
