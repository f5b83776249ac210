#pragma once
// The idle motion of a course arrow, every 1.7 s for as long as it lives: it dips 0.3 and
// squashes its local Y scale to 60, then rises back, spins once about its up axis and stretches
// back to 100. An arrow standing upside down dips upward and rises downward. Built before the
// first frame from the arrow's placement then; destroying the component kills the motion where
// it stands. While the arrow is switched off its motion rests, and it comes back on where it
// would have been; in a world nothing draws (World::drawn) it rests from its first loop on.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/tween/Sequence.h"

class ArrowTween : public Component {
public:
    void OnStart() override;
    void OnDestroy() override;
    void OnActivated() override;
    void OnDeactivated() override;

private:
    Sequence seq;
};
