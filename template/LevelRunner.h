#pragma once
// What the level manager needs of the craft that flies a level: to be put on the level it has just
// built. The game's runner (PlayerController) is one; the template layer knows it only through
// this, so it never depends on the game.

#include "platform/Component.h"

namespace TamberTemplate {

class LevelRunner : public Component {
public:
    // Reads the level manager's current level and places the craft at its start.
    virtual void Initialize() = 0;
};

} // namespace TamberTemplate
