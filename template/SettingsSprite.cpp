/*
 * Names the two icon fields for scene data to fill in.
 */
#include "template/SettingsSprite.h"

namespace TamberTemplate {

void SettingsSprite::Describe(TypeBuilder<SettingsSprite>& t) {
    t.Field("on", &SettingsSprite::on).Field("off", &SettingsSprite::off);
}

} // namespace TamberTemplate
