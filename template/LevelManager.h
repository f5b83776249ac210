#pragma once
// Builds the level for the current level number, puts the craft on it and owns the two events
// that drive a play: `startEvent` (play begins) and `endGameEvent` (play is over, true = won),
// with the static `gameEnded`, which turns true only after the end listeners have run and false
// again when the next level is built.
//
// Level numbers map to level objects "levels/level-<index>": numbers 1 to levelCount + 1 play
// indices 0 to levelCount, later numbers cycle through levelLoopFrom to levelCount. A level
// number without a level object plays index 0 instead, with one error line naming the path.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene.
// The runner is whatever LevelRunner the scene names (the game's craft); the manager only puts it
// on each level it builds.

#include "core/Event.h"
#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "template/EndGameEvent.h"
#include "template/LevelRunner.h"

class LevelContainer;

namespace TamberTemplate {

class LevelManager : public Component {
public:
    Event<> startEvent;
    EndGameEvent endGameEvent;
    Ref<LevelRunner> player;
    Ref<LevelContainer> level;

    static inline thread_local bool gameEnded = false;
    static inline thread_local Ref<LevelManager> instance;

    // Level index for level number `level` with valid loop bounds (see GameManager).
    static int LevelIndex(int level, int levelCount, int levelLoopFrom);

    // Builds the level unless one is already set, places the craft, clears gameEnded.
    void ConstructLevel();
    void StartGame();
    void Success();
    void Fail();

    void OnCreate() override;
    void OnStart() override;

    static void Describe(TypeBuilder<LevelManager>& t);

private:
    // Loads and places the level object with that index; false (with one error line) when there
    // is none.
    bool BuildLevel(int index);
};

} // namespace TamberTemplate
