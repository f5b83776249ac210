#pragma once
// One bonus wall of the finish run: numbered by the finish line, labelled "x" + multiplier, its
// target wall switched to bonus mode. The runner reads the multiplier of the wall under the
// craft when the run ends.

#include "core/Color.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Bonus : public Component {
public:
    void Initialize(Color bColor, int bMultiplier);
    int GetMultiplier() const;
};
