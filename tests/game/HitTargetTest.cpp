/*
 * Checks how a wall breaks up as it is hit. The first hit swaps the intact model for loose cells,
 * and each hit knocks off the cells outside a disc that shrinks with the remaining health, sparing
 * the low ones until the health is used up. CELLS holds the expected outcome for each cell at two
 * health values. ExpectHeld and ExpectPushedOut read a cell's body straight after Damage, before a
 * physics step can change its velocity, and CellRef follows cells to see when they are destroyed.
 */
#include "game/HitTarget.h"

#include "CourseFixture.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"

#include <vector>

namespace {

struct CellCase {
    const char* name;
    // Outcome of Damage(50), when the limit is 1.31 * 50 / 100 = 0.655: a cell 0.66 out goes, one
    // 0.583 out stays.
    bool keptAtHalfHealth;
    // Outcome of Damage(0), when the limit is still 1.31: a cell 1.296 out stays, one 1.4 out
    // goes.
    bool keptAfterFirstHitOfNothing;
};

// The cells of templates/wall, offsets from the wall's origin as the template places them. At
// 50 of 100 health the disc is 0.655 across; a hit of nothing leaves the full 1.31.
const std::vector<CellCase> CELLS = {
    {"centre", true, true},        // (0, 0, 0)
    {"inner", true, true},         // (0.5, 0.3, 0): 0.583 out
    {"justOutside", false, true},  // (0.66, 0, 0)
    {"above", false, true},        // (0, 0.7, 0)
    {"outerSide", false, true},    // (-0.9, -0.2, 0.1)
    {"lowEdge", true, true},       // (1.2, -0.5, 0): exactly 0.5 below stays
    {"justAboveLow", false, true}, // (1.2, -0.49, 0): 1.296 out
    {"low", true, true},           // (0, -1, 0)
    {"nearRim", false, true},      // (1.2, 0, 0)
    {"rim", false, false},         // (1.4, 0, 0)
    {"corner", false, false},      // (1, 1, 0): 1.414 out
};

class HitTargetTest : public CourseTest {
protected:
    void SetUp() override {
        wall = &Spawn("templates/wall", ORIGIN);
        target = wall->GetComponent<HitTarget>();
        ASSERT_NE(target, nullptr);
        Settle();
    }

    Entity& Cell(const std::string& name) { return wall->transform().Find("Cells/" + name)->entity(); }
    Rigidbody& Body(const std::string& name) { return *Cell(name).GetComponent<Rigidbody>(); }
    // The intact model has to be the first child of the wall template, as it is found by position
    // and not by name.
    Entity& Model() { return wall->transform().GetChild(0)->entity(); }
    Collider& WallCollider() { return *wall->GetComponent<Collider>(); }
    // Take this while the cell exists. It turns false once the cell is destroyed, whereas Cell
    // would dereference a lookup that found nothing.
    Ref<Entity> CellRef(const std::string& name) { return Ref<Entity>(&Cell(name)); }

    // A cell knocked off just now: loose, pushed straight out from the wall's origin by 3 to 6
    // times its offset.
    void ExpectPushedOut(const std::string& name, Vector3 velocityBefore = Vector3::zero) {
        SCOPED_TRACE(name);
        Rigidbody& body = Body(name);
        EXPECT_FALSE(body.isKinematic);
        const Vector3 d = Cell(name).transform().position() - ORIGIN;
        // Taking off the earlier velocity leaves the push of this hit alone, which matters for a
        // cell that was already falling.
        const Vector3 push = body.velocity - velocityBefore;
        // A cell at the origin has no direction to be pushed in, and the division below would be
        // by zero.
        if (d.sqrMagnitude() < 1e-8f) {
            EXPECT_EQ(push, Vector3::zero) << "a cell at the origin falls free without a push";
            return;
        }
        // Speed per unit of offset: a cell 0.66 out must leave at 1.98 to 3.96 units a second.
        const float k = push.magnitude() / d.magnitude();
        EXPECT_GE(k, 3.0f - 1e-4f);
        EXPECT_LE(k, 6.0f + 1e-4f);
        // Divided by both lengths, the cross product is the sine of the angle between them, so the
        // bound does not depend on speed or distance. It is also near zero for a push straight
        // inward, which the dot product rules out.
        EXPECT_LT(Vector3::Cross(push, d).magnitude(), 1e-3f * push.magnitude() * d.magnitude())
            << "along the offset from the wall";
        EXPECT_GT(Vector3::Dot(push, d), 0.0f) << "outward";
    }
    void ExpectHeld(const std::string& name) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Body(name).isKinematic);
        EXPECT_EQ(Body(name).velocity, Vector3::zero);
    }

    static constexpr Vector3 ORIGIN{3, 2, 10};
    Entity* wall = nullptr;
    HitTarget* target = nullptr;
};

TEST_F(HitTargetTest, HalfHealthKeepsTheDiscAndTheLowCells) {
    ASSERT_TRUE(Model().activeSelf());
    ASSERT_FALSE(Cell("centre").activeInHierarchy());
    // Collected before the hit, as half of the checks run after cells are gone.
    std::vector<Ref<Entity>> cells;
    for (const CellCase& c : CELLS) {
        cells.push_back(CellRef(c.name));
    }

    target->Damage(50);
    EXPECT_EQ(target->currentHealth(), 50);
    EXPECT_FALSE(Model().activeSelf()) << "the first hit swaps the intact model...";
    EXPECT_TRUE(Cell("centre").activeInHierarchy()) << "...for the cells";
    EXPECT_TRUE(WallCollider().enabled());
    for (const CellCase& c : CELLS) {
        if (c.keptAtHalfHealth) {
            ExpectHeld(c.name);
        } else {
            ExpectPushedOut(c.name);
        }
    }

    // The two waits end at 1.4 s and 1.6 s, on either side of the 1.5 s a loose cell lives.
    Advance(1.4f);
    for (size_t i = 0; i < CELLS.size(); ++i) {
        EXPECT_TRUE(cells[i]) << CELLS[i].name << " lives on for 1.5 s";
    }
    Advance(0.2f);
    for (size_t i = 0; i < CELLS.size(); ++i) {
        EXPECT_EQ(static_cast<bool>(cells[i]), CELLS[i].keptAtHalfHealth) << CELLS[i].name;
    }
}

TEST_F(HitTargetTest, FirstHitOfNothingSwapsTheModelAndTrimsToTheFullDisc) {
    // A hit that takes no health still counts as the first one, so it swaps the model and trims
    // the cells.
    target->Damage(0);
    EXPECT_EQ(target->currentHealth(), 100);
    EXPECT_FALSE(Model().activeSelf());
    EXPECT_TRUE(Cell("centre").activeInHierarchy());
    for (const CellCase& c : CELLS) {
        if (c.keptAfterFirstHitOfNothing) {
            ExpectHeld(c.name);
        } else {
            ExpectPushedOut(c.name);
        }
    }

    // The swap happens once: a later hit finds the model already hidden and leaves it so.
    target->Damage(0);
    EXPECT_FALSE(Model().activeSelf());
    EXPECT_TRUE(Cell("centre").activeInHierarchy());
}

TEST_F(HitTargetTest, CellStillFallingIsPushedAgainByTheNextHit) {
    target->Damage(50);
    // Gives the loose cell time to pick up falling speed, so the second push has to be measured as
    // a change in velocity.
    Advance(0.2f);
    ASSERT_TRUE(CellRef("justOutside"));
    const Vector3 before = Body("justOutside").velocity;
    ExpectHeld("inner");

    target->Damage(10); // 40 left: 0.524 across, so "inner" goes too
    ExpectPushedOut("justOutside", before);
    ExpectPushedOut("inner");

    Ref<Entity> first = CellRef("justOutside");
    Ref<Entity> second = CellRef("inner");
    // Now 1.6 s after the first push but 1.4 s after the second, so the cell pushed twice is gone
    // while "inner" is still there: another push does not restart the countdown.
    Advance(1.4f);
    EXPECT_FALSE(first) << "gone 1.5 s after its first push";
    EXPECT_TRUE(second);
    Advance(0.2f);
    EXPECT_FALSE(second);
}

TEST_F(HitTargetTest, BurstFlingsEveryCellAndSwitchesTheColliderOffForGood) {
    // At no health the low cells lose their exemption too, so the whole table is expected to fly.
    target->Damage(100);
    EXPECT_EQ(target->currentHealth(), 0);
    EXPECT_FALSE(WallCollider().enabled());
    for (const CellCase& c : CELLS) {
        ExpectPushedOut(c.name);
    }

    // Health below nothing: whatever cells are left are flung again.
    Advance(0.3f);
    const Vector3 before = Body("low").velocity;
    target->Damage(7);
    EXPECT_EQ(target->currentHealth(), -7);
    EXPECT_FALSE(WallCollider().enabled());
    ExpectPushedOut("low", before);

    Ref<Entity> cells(&Cell("centre").transform().parent()->entity());
    // With the 0.3 s above this makes 1.6 s since the burst but 1.3 s since the second fling, so
    // the time again counts from the first push.
    Advance(1.3f);
    EXPECT_EQ(cells->transform().childCount(), 0) << "every cell destroyed 1.5 s after the burst";
}

TEST_F(HitTargetTest, WallWithoutHealthIsRefusedAsContent) {
    LogCapture log;
    std::vector<std::string> errors;
    std::shared_ptr<const Template> source =
        world.content().LoadTemplate("templates/wall-without-health", errors);
    // A template refused at loading and one refused at instantiation both leave null here; the log
    // check then makes sure that the health was the reason.
    Entity* copy = source ? world.Instantiate(*source) : nullptr;
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(log.Contains("maxHealth must be at least 1")) << "named in the fault";
}

} // namespace
