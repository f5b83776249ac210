/*
 * Copies the saved values from the world's store into plain fields at creation, and from then on
 * each setter changes both the field and the store and commits with Save. Readers go through
 * `instance` and see the fields, so a value written to the store by another route would not show
 * up here.
 */
#include "template/DataManager.h"

#include "platform/Entity.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <string>

namespace TamberTemplate {

void DataManager::OnCreate() {
    // A later copy returns before GetDatas, so it neither reads nor repairs the store.
    if (instance) {
        world().Destroy(*this);
        return;
    }
    instance = this;
    world().KeepAcrossLoads(entity());
    GetDatas();
}

void DataManager::GetDatas() {
    KeyValueStore& store = world().store();
    // Saving at a level's end then allocates nothing.
    store.ReserveKeys({LEVEL_DATA, MONEY_DATA, SOUND_DATA, VIBRATION_DATA});
    level = store.GetInt(LEVEL_DATA, 1);
    money = store.GetInt(MONEY_DATA, 0);
    std::string repaired;
    // Both repairs are gathered into one text: a saved level of -2 and money of -5 give "level -2
    // to 1 and money -5 to 0", with a single warning and a single save.
    if (level < 1) {
        repaired = "level " + std::to_string(level) + " to 1";
        level = 1;
        store.SetInt(LEVEL_DATA, level);
    }
    if (money < 0) {
        repaired += (repaired.empty() ? "" : " and ") + ("money " + std::to_string(money) + " to 0");
        money = 0;
        store.SetInt(MONEY_DATA, money);
    }
    if (!repaired.empty()) {
        Log::Warning("save file '" + store.path() + "': repaired the saved " + repaired);
        store.Save();
    }
    sound = store.GetInt(SOUND_DATA, 1) == 1;
    vibration = store.GetInt(VIBRATION_DATA, 1) == 1;
}

// The level is stored as given; the lower bound of 1 is applied only when GetDatas reads it back.
void DataManager::SetLevel(int _level) {
    level = _level;
    world().store().SetInt(LEVEL_DATA, level);
    world().store().Save();
}

void DataManager::SetMoney(int _money) {
    money = _money;
    world().store().SetInt(MONEY_DATA, money);
    world().store().Save();
}

void DataManager::SetProgress(int _level, int _money) {
    level = _level;
    money = _money;
    world().store().SetInt(LEVEL_DATA, level);
    world().store().SetInt(MONEY_DATA, money);
    // Both entries are set before the one Save. A save after each would leave a gap in which a
    // crash keeps the new level with the old money.
    world().store().Save();
}

void DataManager::SetSound(bool isOn) {
    world().store().SetInt(SOUND_DATA, isOn ? 1 : 0);
    world().store().Save();
    sound = isOn;
}

void DataManager::SetVibration(bool isOn) {
    world().store().SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    world().store().Save();
    vibration = isOn;
}

void DataManager::Describe(TypeBuilder<DataManager>& t) {
    // Values saved under an earlier key name are not found after a rename, and the defaults apply
    // instead.
    t.Field("LEVEL_DATA", &DataManager::LEVEL_DATA)
        .Field("MONEY_DATA", &DataManager::MONEY_DATA)
        .Field("SOUND_DATA", &DataManager::SOUND_DATA)
        .Field("VIBRATION_DATA", &DataManager::VIBRATION_DATA);
}

static ComponentRegistration<DataManager> registration("DataManager");

} // namespace TamberTemplate
