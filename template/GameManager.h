#pragma once
// The game state everyone reads: the level number being played, the money total and the two
// bounds of the level sequence (`levelCount`, the highest level index; `levelLoopFrom`, where the
// sequence starts repeating). Level and money change only through LevelUp and AddMoney, which
// keep DataManager and the store in step at once.
//
// On the phone players the level number comes from the saved values and advances on a win; in
// the editor and on desktop builds it is the scene's value and never advances. A level number
// given on the command line (WorldOptions::level) stands in for both.
//
// A persistent singleton like DataManager, which must be created before it. The first
// GameManager initialises the analytics service before its first frame, once per run.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <string>

namespace TamberTemplate {

class GameManager : public Component {
public:
    int level = -1;
    int levelCount = 10;
    int levelLoopFrom = 3;
    int money = 0;

    static inline thread_local Ref<GameManager> instance;

    // Copies money, and on the phone players the level number, from DataManager.instance.
    void GetDependencies();
    void AddMoney(int amount);
    void LevelUp();
    void RestartScene();
    void OpenScene(int sceneIndex);
    void OpenScene(const std::string& sceneName);

    // The loop bounds must satisfy 0 <= levelLoopFrom <= levelCount: outside that the repeating
    // part of the sequence is empty (a division by zero) or leaves the existing levels. False
    // with a message naming both values otherwise.
    static bool CheckLoopBounds(int levelCount, int levelLoopFrom, std::string& error);
    // Scene data with bad loop bounds is refused when the scene loads.
    bool ValidateData(std::string& error) const { return CheckLoopBounds(levelCount, levelLoopFrom, error); }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(TypeBuilder<GameManager>& t);
};

} // namespace TamberTemplate
