#pragma once
// The one reader and writer of the saved values: the level number, the money total and the sound
// and vibration settings. They are read once, when the first DataManager is created, and every
// change is written and saved at once (nothing is batched, nothing waits for exit).
//
// A persistent singleton: the first one created claims `instance`, keeps its entity across scene
// loads and lives for the whole run; a copy brought by a later load removes its own component at
// creation and does nothing else. Scenes create it before GameManager and SoundManager, which read
// it in their own creation step.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <string>

namespace TamberTemplate {

class DataManager : public Component {
public:
    // Store keys.
    std::string LEVEL_DATA = "level";
    std::string MONEY_DATA = "money";
    std::string SOUND_DATA = "sound";
    std::string VIBRATION_DATA = "vibration";

    int level = 0;
    int money = 0;
    bool sound = false;
    bool vibration = false;

    static inline thread_local Ref<DataManager> instance;

    // Reads the four entries from the store: level 1, money 0, sound and vibration on when absent.
    // A setting is on only when its stored value is exactly 1. A saved level below 1 or negative
    // money is repaired to 1 or 0, saved, and told in one warning line.
    void GetDatas();
    void SetLevel(int _level);
    void SetMoney(int _money);
    // Level and money saved together in one commit: a crash keeps both or neither.
    void SetProgress(int _level, int _money);
    void SetSound(bool isOn);
    void SetVibration(bool isOn);

    void OnCreate() override;

    static void Describe(TypeBuilder<DataManager>& t);
};

} // namespace TamberTemplate
