/*
 * Dresses one bonus wall in a single Initialize call, which stores the number and colour and then
 * passes them to the label, target and renderers below it; a missing label or target is logged and
 * the remaining steps still run.
 */
#include "game/Bonus.h"

#include "game/HitTarget.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "utils/MaterialUtils.h"

#include <string>

using TamberUtils::MaterialManagament::MaterialUtils;

void Bonus::Initialize(Color bColor, int bMultiplier) {
    multiplier = bMultiplier;
    bonusColor = bColor;
    if (TextLabel* label = GetComponentInChildren<TextLabel>()) {
        label->SetText("x" + std::to_string(multiplier));
    } else {
        Log::Error("Bonus on \"" + name() + "\" has no active text label to show x" +
                   std::to_string(multiplier));
    }
    if (HitTarget* target = GetComponentInChildren<HitTarget>()) {
        target->SetBonus();
    } else {
        Log::Error("Bonus on \"" + name() + "\" has no active target wall to switch to bonus mode");
    }
    // The true argument takes in inactive children, so cells that are hidden now already have the
    // colour when they appear.
    for (MeshRenderer* renderer : entity().GetComponentsInChildren<MeshRenderer>(true)) {
        MaterialUtils::SetColor(*renderer, bColor);
    }
}

int Bonus::GetMultiplier() const {
    return multiplier;
}

static ComponentRegistration<Bonus> registration("Bonus");
