#pragma once
// One bonus wall of the finish run: numbered by the finish line, labelled "x" + multiplier, its
// target wall switched to bonus mode. The runner reads the multiplier of the wall under the
// craft when the run ends.
//
// The finish line also hands each wall its colour along the row; the wall shows it as the base
// colour of every mesh renderer under it (the intact model and the cells, shown or not), set in
// each renderer's override block so no material is copied or changed for others.

#include "core/Color.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Bonus : public Component {
public:
    void Initialize(Color bColor, int bMultiplier);
    int GetMultiplier() const;

    Color color() const { return bonusColor; }

private:
    int multiplier = 0;
    Color bonusColor = Color::white;
};
