/*
 * Checks how a Stacker moves between drone and weapon levels, pays out at the top, reports failure
 * below the bottom, and rocks when shaken. The fixture builds the scene in code: the services, a
 * switched-off HUD for the payout, and two parents whose children are the models of each level.
 * Initialize picks the starting levels, Upgrade and Degrade then step them, and the tests read
 * back which model is shown, which is immune, the money and the reported outcomes. A child's
 * position under its parent is its level, so the order in which models are added matters.
 */
#include "game/Stacker.h"

#include "CourseFixture.h"
#include "game/TimerManager.h"
#include "platform/Log.h"
#include "template/DataManager.h"
#include "template/GameManager.h"
#include "template/GamePanel.h"
#include "template/UIManager.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using StackType = BaseStack::StackType;
using namespace TamberTemplate;

// A model stack with nothing of its own: the stacker only needs the base's show, hide and
// immunity window.
class ModelStack : public BaseStack {};

class StackerTest : public CourseTest {
protected:
    // The order counts: the models are in place before the stacker is added, and both parents are
    // set before Settle lets the world run.
    StackerTest() {
        world.CreateEntity("Timers").AddComponent<TimerManager>();
        world.CreateEntity("Data").AddComponent<DataManager>();
        game = &world.CreateEntity("Game").AddComponent<GameManager>();
        // The HUD stands in uncreated, like the level manager: only its payout is used.
        Entity& hud = world.CreateEntity("HUD");
        // Switched off before its components are added, so that they do not start up as a live HUD
        // would.
        hud.SetActive(false);
        ui = &hud.AddComponent<UIManager>();
        ui->gamePanel = &hud.AddComponent<GamePanel>();
        // Set by hand, since the HUD is never switched on, to let code that goes through the
        // instance find this one.
        UIManager::instance = ui;
        // Records each reported end of the game, so a failure shows up as a false in outcomes.
        manager->endGameEvent.AddListener([this](bool success) { outcomes.push_back(success); });

        Entity& root = world.CreateEntity("Stacker");
        drones = &world.CreateEntity("Drones", &root);
        weapons = &world.CreateEntity("Weapons", &root);
        // Three drones give levels 0 to 2 and, below, four weapons give 0 to 3; the rows and the
        // clamping test rely on these tops.
        for (int i = 0; i < 3; ++i) {
            AddModel(*drones, "drone" + std::to_string(i));
        }
        for (int i = 0; i < 4; ++i) {
            AddModel(*weapons, "weapon" + std::to_string(i));
        }
        stacker = &root.AddComponent<Stacker>();
        stacker->droneParent = &drones->transform();
        stacker->weaponParent = &weapons->transform();
        Settle();
    }

    // The model is switched off before it gets its stack, so it begins hidden and without an
    // immunity window. Its place among the children becomes its level.
    void AddModel(Entity& parent, const std::string& name) {
        Entity& model = world.CreateEntity(name, &parent);
        model.SetActive(false);
        model.AddComponent<ModelStack>();
    }
    // Returns one flag per child in level order, read from the child's own switch, so a test can
    // compare the whole set at once.
    static std::vector<bool> Shown(Entity& parent) {
        std::vector<bool> shown;
        for (Transform* child : parent.transform().children()) {
            shown.push_back(child->entity().activeSelf());
        }
        return shown;
    }
    // Asking for the base type finds the ModelStack. The index must be that of an existing child.
    static BaseStack* StackAt(Entity& parent, int i) {
        return parent.transform().GetChild(i)->entity().GetComponent<BaseStack>();
    }

    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    Entity* drones = nullptr;
    Entity* weapons = nullptr;
    Stacker* stacker = nullptr;
    std::vector<bool> outcomes;
};

TEST_F(StackerTest, StepsOneLevelAtATimePaysAtTheTopAndFailsBelowTheBottom) {
    // One row is a pair of starting levels, an action, and what must hold afterwards: both levels,
    // the money gained, whether a failure was reported, and the model made immune, or null for
    // none.
    struct Row {
        const char* name;
        int droneStart;
        int weaponStart;
        std::function<void(Stacker&)> act;
        int drone;
        int weapon;
        int paid;
        bool failed;
        // The model switched to, whose stack was activated: a fresh immunity window.
        const char* activated;
    };
    const std::vector<Row> rows = {
        {"drone up by any positive amount is one step", 0, 0,
         [](Stacker& s) { s.Upgrade(5, StackType::Drone); }, 1, 0, 0, false, "drone1"},
        {"weapon up", 1, 1, [](Stacker& s) { s.Upgrade(1, StackType::Weapon); }, 1, 2, 0, false, "weapon2"},
        {"weapon up at the top pays level x 2", 0, 3, [](Stacker& s) { s.Upgrade(1, StackType::Weapon); }, 0,
         3, 6, false, nullptr},
        {"drone up at the top", 2, 0, [](Stacker& s) { s.Upgrade(2, StackType::Drone); }, 2, 0, 4, false,
         nullptr},
        {"drone down", 2, 0, [](Stacker& s) { s.Degrade(-1, StackType::Drone); }, 1, 0, 0, false, "drone1"},
        {"weapon down by any negative amount", 0, 3, [](Stacker& s) { s.Degrade(-9, StackType::Weapon); }, 0,
         2, 0, false, "weapon2"},
        {"drone down at the bottom fails", 0, 2, [](Stacker& s) { s.Degrade(-1, StackType::Drone); }, 0, 2, 0,
         true, nullptr},
        {"zero steps up nothing", 1, 1,
         [](Stacker& s) {
             // Both kinds are tried in one row, so a zero amount must leave each of them where it
             // was.
             s.Upgrade(0, StackType::Drone);
             s.Upgrade(0, StackType::Weapon);
         },
         1, 1, 0, false, nullptr},
        {"zero steps down nothing", 0, 0,
         [](Stacker& s) {
             s.Degrade(0, StackType::Drone);
             s.Degrade(0, StackType::Weapon);
         },
         0, 0, 0, false, nullptr},
        {"a negative upgrade and a positive degrade do nothing", 1, 1,
         [](Stacker& s) {
             // The sign has to fit the method: here each gets the wrong one, and neither a step
             // nor a payout may follow.
             s.Upgrade(-1, StackType::Drone);
             s.Degrade(1, StackType::Weapon);
         },
         1, 1, 0, false, nullptr},
    };

    // The rows share one stacker and one world, so whatever a row leaves behind is cleared or
    // measured around at the top of the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        outcomes.clear();
        stacker->Initialize(row.droneStart, row.weaponStart);
        Advance(0.6f); // past any immunity from the previous row
        // Money adds up from row to row, so only the difference is checked: 3 x 2 = 6 for the top
        // weapon, 2 x 2 = 4 for the top drone.
        const int moneyBefore = game->money;
        {
            LogCapture quiet; // the test content has no flying coin: the payout goes straight to the total
            row.act(*stacker);
        }

        EXPECT_EQ(stacker->droneLevel(), row.drone);
        EXPECT_EQ(stacker->weaponLevel(), row.weapon);
        // A single true at the expected level also demands that the model left behind has been
        // hidden.
        std::vector<bool> droneShown(3, false);
        droneShown[static_cast<size_t>(row.drone)] = true;
        std::vector<bool> weaponShown(4, false);
        weaponShown[static_cast<size_t>(row.weapon)] = true;
        EXPECT_EQ(Shown(*drones), droneShown);
        EXPECT_EQ(Shown(*weapons), weaponShown);
        EXPECT_EQ(stacker->droneStack(), StackAt(*drones, row.drone));
        EXPECT_EQ(stacker->weaponStack(), StackAt(*weapons, row.weapon));
        EXPECT_EQ(game->money - moneyBefore, row.paid);
        // A failure is reported exactly once, and a row that does not fail must report nothing,
        // not even a success.
        EXPECT_EQ(outcomes, row.failed ? std::vector<bool>{false} : std::vector<bool>{});

        // Goes through the models of both kinds, so immunity given to a wrong model is caught too.
        // With no model named, none may be immune.
        for (Entity* parent : {drones, weapons}) {
            for (Transform* child : parent->transform().children()) {
                const bool activated = row.activated != nullptr && child->entity().name() == row.activated;
                EXPECT_EQ(child->entity().GetComponent<BaseStack>()->isImmune(), activated)
                    << child->entity().name();
            }
        }
        if (row.activated != nullptr) {
            // Goes past the 0.5 s window with some slack, so that its end is checked as well as
            // its start.
            Advance(0.6f);
            EXPECT_FALSE(world
                             .Find(std::string("Stacker/") +
                                   (row.activated[0] == 'd' ? "Drones/" : "Weapons/") + row.activated)
                             ->GetComponent<BaseStack>()
                             ->isImmune())
                << "the window lasts 0.5 s";
        }
    }
}

TEST_F(StackerTest, InitializeClampsAndShowsOnlyTheChosenModels) {
    // Models are switched on by hand at levels that will not be chosen, so Initialize has to hide
    // them as well as show its own.
    drones->transform().GetChild(2)->entity().SetActive(true);
    weapons->transform().GetChild(0)->entity().SetActive(true);
    weapons->transform().GetChild(3)->entity().SetActive(true);

    // Level 7 is above the top drone and becomes 2; level -2 is below the first weapon and becomes
    // 0.
    stacker->Initialize(7, -2);
    EXPECT_EQ(stacker->droneLevel(), 2);
    EXPECT_EQ(stacker->weaponLevel(), 0);
    EXPECT_EQ(Shown(*drones), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Shown(*weapons), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(stacker->droneStack()->isImmune()) << "showing is not activating: no immunity window";
    EXPECT_FALSE(stacker->weaponStack()->isImmune());
}

TEST_F(StackerTest, ShakeRocksAboutTheForwardAxisAndRestartsFromRest) {
    Transform& t = stacker->transform();
    stacker->Shake(12.0f);
    float widest = 0.0f;
    // Euler angles can read from 0 to 360, so a swing to -1 would show up as 359. This maps the
    // upper half to negative values, which makes the bounds below meaningful on both sides of
    // rest.
    auto roll = [&] {
        const float z = t.localEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    };
    // Ten frames of 1/60 s cover a sixth of a second, while the shake is still under way.
    for (int i = 0; i < 10; ++i) {
        world.Step(1.0f / 60.0f);
        EXPECT_GE(roll(), -1e-3f) << "no swing past the rest angle";
        widest = std::max(widest, roll());
    }
    // The lower bound shows that the stacker really moved, the upper that it stayed within the 12
    // asked for.
    EXPECT_GT(widest, 3.0f);
    EXPECT_LE(widest, 12.0f + 1e-3f);

    // A second shake first finishes the one running (back at rest) and starts over from there.
    stacker->Shake(12.0f);
    // Read without a step in between, so it must be the second call itself that brought the
    // rotation back.
    EXPECT_NEAR(roll(), 0.0f, 1e-4f);
    // Forty frames are two thirds of a second, by which time the restarted shake must be over.
    for (int i = 0; i < 40; ++i) {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_NEAR(roll(), 0.0f, 1e-4f) << "a punch ends where it started";
    EXPECT_NEAR(t.localEulerAngles().x, 0.0f, 1e-4f);
}

} // namespace
