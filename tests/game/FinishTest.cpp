/*
 * Checks the end of a course: how the bonus walls get their numbers and colours, and how the
 * finish line and the force end each go off once. SetUp spawns the finish and settles it, so the
 * walls are already numbered when a test starts. Touch puts a tagged body on a trigger and runs a
 * physics step. There is no runner in this world, so a trigger that goes off logs an error, and
 * the second test counts those errors to see how often each one reacted.
 */
#include "CourseFixture.h"
#include "game/Bonus.h"
#include "game/End.h"
#include "game/ForceEnd.h"
#include "game/HitTarget.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"

#include <string>
#include <vector>

namespace {

class FinishTest : public CourseTest {
protected:
    void SetUp() override {
        finish = &Spawn("templates/finish", {0, 0, 100});
        Settle();
    }

    // The path starts below "BonusWalls" and may be nested, as in "Row/Bonus5".
    Entity& Wall(const std::string& path) { return finish->transform().Find("BonusWalls/" + path)->entity(); }
    static std::string Label(Entity& wall) {
        return wall.transform().Find("Label")->entity().GetComponent<TextLabel>()->text();
    }
    Collider& FinishCollider() { return *finish->GetComponent<Collider>(); }
    Collider& ForceEndCollider() {
        return *finish->transform().Find("ForceEnd")->entity().GetComponent<Collider>();
    }

    // A tagged or untagged body, no runner, placed on a trigger for one physics step.
    Entity& Touch(Vector3 where, const std::string& tag) {
        Entity& probe = world.CreateEntity("Probe-" + tag);
        probe.AddComponent<Rigidbody>().isKinematic = true;
        probe.AddComponent<BoxCollider>();
        probe.SetTag(tag);
        probe.transform().SetPosition(where);
        StepPhysics();
        // The body is left standing on the trigger, and is returned so that a test can move it on.
        return probe;
    }

    Entity* finish = nullptr;
};

TEST_F(FinishTest, BonusWallsAreNumberedInHierarchyOrderSkippingInactiveOnes) {
    struct Row {
        const char* wall;
        const char* label;
        int multiplier;
        Color colour; // from red toward blue the short way round, in fifths (the row has five children)
    };
    // Numbers count active walls alone, so with Bonus3 inactive Bonus4 becomes x3. Colours go by
    // the same count: a fifth of the 120 degrees of hue from red back to blue is 24 degrees a
    // step. The second wall has blue 24/60 = 0.4; the fourth is 72 degrees along, past magenta at
    // 60, so its blue is full and its red is down to 0.8.
    const std::vector<Row> rows = {
        {"Bonus1", "x1", 1, {1, 0, 0}},        {"Bonus2", "x2", 2, {1, 0, 0.4f}},
        {"Bonus4", "x3", 3, {1, 0, 0.8f}},     {"Row/Bonus5", "x4", 4, {0.8f, 0, 1}},
        {"Row/Bonus6", "x5", 5, {0.4f, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wall);
        Entity& wall = Wall(row.wall);
        EXPECT_EQ(Label(wall), row.label);
        Bonus& bonus = *wall.GetComponent<Bonus>();
        EXPECT_EQ(bonus.GetMultiplier(), row.multiplier);
        EXPECT_TRUE(wall.GetComponentInChildren<HitTarget>()->isBonus());

        const Color c = bonus.color();
        EXPECT_NEAR(c.r, row.colour.r, 1e-4f);
        EXPECT_NEAR(c.g, row.colour.g, 1e-4f);
        EXPECT_NEAR(c.b, row.colour.b, 1e-4f);
        for (MeshRenderer* renderer : wall.GetComponentsInChildren<MeshRenderer>(true)) {
            EXPECT_EQ(renderer->ResolvedColor(0, "_BaseColor"), c) << "the wall shows its colour";
        }
    }

    Entity& skipped = Wall("Bonus3");
    EXPECT_EQ(Label(skipped), "?");
    EXPECT_EQ(skipped.GetComponent<Bonus>()->GetMultiplier(), 0);
    EXPECT_FALSE(skipped.GetComponentInChildren<HitTarget>(true)->isBonus());
}

TEST_F(FinishTest, OnlyThePlayerTagSetsOffTheFinishAndTheForceEnd) {
    const Vector3 line = finish->transform().position();
    const Vector3 forceEnd = finish->transform().Find("ForceEnd")->position();
    // The untagged bodies go first, while both triggers are still on; after the craft's touch this
    // check would mean nothing.
    Touch(line, "Untagged");
    Touch(forceEnd, "Untagged");
    EXPECT_TRUE(FinishCollider().enabled());
    EXPECT_TRUE(ForceEndCollider().enabled());

    // The craft's collider switches each off on its first touch (with no runner here to tell,
    // which each reports once).
    LogCapture log;
    Entity& craft = Touch(line, "Player");
    craft.transform().SetPosition(forceEnd);
    StepPhysics();
    EXPECT_FALSE(FinishCollider().enabled());
    EXPECT_FALSE(ForceEndCollider().enabled());
    EXPECT_EQ(log.errors().size(), 2u);

    // Calls the handlers directly, because the switched-off colliders no longer give a contact.
    // What is tested is that each component itself remembers having gone off.
    finish->GetComponent<End>()->OnTriggerContact(*craft.GetComponent<Collider>());
    finish->transform()
        .Find("ForceEnd")
        ->entity()
        .GetComponent<ForceEnd>()
        ->OnTriggerContact(*craft.GetComponent<Collider>());
    EXPECT_EQ(log.errors().size(), 2u) << "a second touch does nothing";
}

} // namespace
