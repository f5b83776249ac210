// Rotations are checked against GLM, an independent implementation of the same quaternion algebra:
// both multiply Hamilton products and rotate v as q v q*, so the engine's left-handed world needs no
// conversion beyond building the same Y * X * Z product of axis rotations.

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <vector>

namespace {

// Largest difference allowed per quaternion component. Those of a unit quaternion lie within -1 to
// 1, so one absolute bound suits them all.
constexpr float TOLERANCE = 1e-5f;

// GLM's constructor takes w first. Passing x first would still compile and quietly give a
// different rotation.
glm::quat ToGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}

// Builds the reference rotation from angles in degrees. The rightmost factor acts on a vector
// first, so the turn is about Z, then X, then Y.
glm::quat GlmEuler(float x, float y, float z) {
    return glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(Quaternion a, glm::quat b, float tolerance = TOLERANCE) {
    // Measures the largest component gap to b and then to -b, and the smaller one decides. For b =
    // -a, same is twice the largest component but flipped is 0, so the pair passes.
    float same =
        std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
    float flipped =
        std::max({std::fabs(a.x + b.x), std::fabs(a.y + b.y), std::fabs(a.z + b.z), std::fabs(a.w + b.w)});
    if (std::min(same, flipped) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolerance = TOLERANCE) {
    return SameRotation(a, ToGlm(b), tolerance);
}

::testing::AssertionResult Near(Vector3 a, glm::vec3 b, float tolerance = 1e-5f) {
    // A NaN component makes its comparison false, so it is reported as a failure and cannot slip
    // through.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
    return Near(a, ToGlm(b), tolerance);
}

// Gimbal poles, their near neighbours, whole turns, negatives and angles past 360.
const std::vector<float> ANGLES = {-450,  -270, -180,  -90.1f, -90, -89.9f, -45,    -0.5f, 0,   17,
                                   89.9f, 90,   90.1f, 135,    180, 270,    359.5f, 360,   405, 720};

struct Triple {
    float x, y, z;
};

// Combines each angle with each other one on all three axes, 20 * 20 * 20 = 8000 triples. The cost
// is cubic: one more entry in ANGLES makes it 9261, in each test that walks the grid.
std::vector<Triple> EulerGrid() {
    std::vector<Triple> grid;
    for (float x : ANGLES) {
        for (float y : ANGLES) {
            for (float z : ANGLES) {
                grid.push_back({x, y, z});
            }
        }
    }
    return grid;
}

// The three axes together pin down a rotation. The last probe has unequal parts of mixed sign, so
// a swapped or negated component shows up.
const std::vector<Vector3> PROBES = {Vector3::right, Vector3::up, Vector3::forward, {0.3f, -2.0f, 1.5f}};

TEST(QuaternionTest, EulerIsYThenXThenZProductOfAxisRotations) {
    for (const Triple& e : EulerGrid()) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << e.x << ", " << e.y << ", " << e.z << ")");
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), GlmEuler(e.x, e.y, e.z)));
    }
}

TEST(QuaternionTest, RotatingVectorsAgreesWithGlmAndTheYxzMatrix) {
    for (const Triple& e : EulerGrid()) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << e.x << ", " << e.y << ", " << e.z << ")");
        Quaternion q = Quaternion::Euler(e.x, e.y, e.z);
        // GLM's Y-X-Z Euler matrix is built from sines and cosines directly, not from quaternions.
        glm::mat3 m = glm::mat3(glm::eulerAngleYXZ(glm::radians(e.y), glm::radians(e.x), glm::radians(e.z)));
        for (Vector3 v : PROBES) {
            // The last probe is about 2.5 long, and rounding error grows with length, hence a
            // wider bound than the default. The three checks compare with GLM's quaternion, then
            // with its matrix, and then undo the turn with the inverse.
            EXPECT_TRUE(Near(q * v, GlmEuler(e.x, e.y, e.z) * ToGlm(v), 2e-5f));
            EXPECT_TRUE(Near(q * v, m * ToGlm(v), 2e-5f));
            EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v, 2e-5f));
        }
    }
}

TEST(QuaternionTest, ComposingRotatesByTheRightOperandFirst) {
    Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up);
    Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right);
    Vector3 v{0.2f, 0.5f, 1.0f};
    // The order matters for these two turns: pitching first sends forward to down, where the yaw
    // leaves it, while yawing first would send it to right, where the pitch leaves it.
    EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v)));
    EXPECT_TRUE(SameRotation(yaw * pitch, ToGlm(yaw) * ToGlm(pitch)));
}

TEST(QuaternionTest, PositiveYawTurnsForwardTowardsRight) {
    // Left-handed, Y up: seen from above, a positive turn about up is clockwise.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
    // The other two signs: positive pitch tips forward downwards, and positive roll lifts right
    // towards up.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
}

TEST(QuaternionTest, EulerAnglesRoundTripWithEveryAngleInRange) {
    for (const Triple& e : EulerGrid()) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << e.x << ", " << e.y << ", " << e.z << ")");
        Quaternion q = Quaternion::Euler(e.x, e.y, e.z);
        Vector3 back = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is excluded, so a whole turn has to read back as 0 and not as 360.
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles themselves may differ from those put in, as Euler(100, 0, 0) reads back as
        // (80, 180, 180). Only the rotation they rebuild has to match.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
    }
}

TEST(QuaternionTest, EulerAnglesPicksPitchWithinNinetyDegreesOfLevel) {
    struct Case {
        Vector3 in, out;
    };
    // For the two poles, pitch 90 keeps Y - Z = 30 - 40 = -10, which reads as 350, and pitch -90
    // keeps Y + Z = 30 + 40 = 70. Z is 0 in both.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        // Pitch past vertical is the same rotation as the mirrored pitch, turned half round.
        {{100, 0, 0}, {80, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        // At the poles only Y - Z (or Y + Z) is defined; all of it goes into Y.
        {{90, 30, 40}, {90, 350, 0}},
        {{-90, 30, 40}, {270, 70, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        Vector3 got = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Compared as a turn, because 359.9999 and 0 are next to each other on the circle
            // although their plain difference is almost 360.
            EXPECT_NEAR(Mathf::DeltaAngle(got[i], c.out[i]), 0.0f, 1e-3f)
                << "component " << i << ": " << got[i];
        }
    }
}

TEST(QuaternionTest, EulerAnglesMatchesGlmExtractionAwayFromThePoles) {
    // Pitch stays inside -90 to 90, where a rotation has a single Y-X-Z triple with such a pitch.
    // That allows comparing angle by angle, which at the poles would fail for equal rotations.
    for (float x : {-80.0f, -30.0f, 0.0f, 45.0f, 85.0f}) {
        for (float y : {-170.0f, -60.0f, 0.0f, 120.0f}) {
            for (float z : {-150.0f, 10.0f, 95.0f}) {
                SCOPED_TRACE(::testing::Message() << "Euler(" << x << ", " << y << ", " << z << ")");
                float gy, gx, gz;
                // The results come out in the order of the product, Y before X, and in radians.
                glm::extractEulerAngleYXZ(glm::mat4_cast(GlmEuler(x, y, z)), gy, gx, gz);
                Vector3 e = Quaternion::Euler(x, y, z).eulerAngles();
                EXPECT_NEAR(Mathf::DeltaAngle(e.x, glm::degrees(gx)), 0.0f, 1e-3f);
                EXPECT_NEAR(Mathf::DeltaAngle(e.y, glm::degrees(gy)), 0.0f, 1e-3f);
                EXPECT_NEAR(Mathf::DeltaAngle(e.z, glm::degrees(gz)), 0.0f, 1e-3f);
            }
        }
    }
}

TEST(QuaternionTest, AngleAxisMatchesGlmAndNormalisesTheAxis) {
    // The axes have different lengths on purpose. The engine gets them as they are, while GLM's
    // angleAxis expects a unit axis and so gets a normalised one.
    const Vector3 axes[] = {Vector3::up, {1, 2, 3}, {-0.5f, 0, 4}, {0, -7, 0}};
    for (Vector3 axis : axes) {
        for (float degrees : {-400.0f, -90.0f, 0.0f, 33.0f, 180.0f, 270.0f}) {
            SCOPED_TRACE(::testing::Message()
                         << degrees << " about (" << axis.x << ", " << axis.y << ", " << axis.z << ")");
            Quaternion q = Quaternion::AngleAxis(degrees, axis);
            EXPECT_TRUE(SameRotation(q, glm::angleAxis(glm::radians(degrees), glm::normalize(ToGlm(axis)))));
            // The axis itself stays put.
            EXPECT_TRUE(Near(q * axis, axis, 5e-5f));
        }
    }
    // A zero axis has no direction to turn about and cannot be normalised, so the result must be
    // identity whatever the angle.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);
}

TEST(QuaternionTest, AngleIsTheShortestTurnBetweenRotations) {
    struct Case {
        Triple a, b;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 90, 0}},  {{0, 0, 0}, {0, 270, 0}},  {{10, 20, 30}, {-40, 100, 5}},
        {{0, 0, 0}, {0, 180, 0}}, {{89, 0, 0}, {-89, 0, 0}}, {{30, 0, 0}, {30, 360, 0}},
    };
    for (const Case& c : cases) {
        glm::quat a = GlmEuler(c.a.x, c.a.y, c.a.z);
        glm::quat b = GlmEuler(c.b.x, c.b.y, c.b.z);
        float expected = glm::degrees(glm::angle(glm::inverse(a) * b));
        // GLM's angle can run up to 360, depending on the sign of the quaternion. Folding it gives
        // the shorter way round: 270 about Y becomes 90, and 360 becomes 0.
        expected = std::min(expected, 360.0f - expected);
        EXPECT_NEAR(
            Quaternion::Angle(Quaternion::Euler(c.a.x, c.a.y, c.a.z), Quaternion::Euler(c.b.x, c.b.y, c.b.z)),
            expected, 0.02f);
    }
}

struct Pair {
    Quaternion a, b;
};

// Ends that strain interpolation in different ways. negB is the same rotation as b, but its dot
// product with a is negative, so blending without a sign flip would go the long way round. nearA
// is half a degree from a, where the sine that slerp divides by is almost 0. oppositeYaw stops at
// 179, since at 180 both ways round are equally short.
std::vector<Pair> InterpolationPairs() {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::Euler(-60, 150, 5);
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    Quaternion nearA = Quaternion::Euler(10.5f, 20, 30);
    Quaternion oppositeYaw = Quaternion::Euler(0, 179, 0);
    return {{a, b}, {a, negB}, {a, nearA}, {Quaternion::identity, oppositeYaw}, {Quaternion::identity, a}};
}

TEST(QuaternionTest, SlerpMatchesGlmAlongTheShorterArc) {
    for (const Pair& p : InterpolationPairs()) {
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << "t = " << t);
            // glm::slerp takes the short path too.
            EXPECT_TRUE(SameRotation(Quaternion::Slerp(p.a, p.b, t), glm::slerp(ToGlm(p.a), ToGlm(p.b), t)));
            // Constant angular speed.
            EXPECT_NEAR(Quaternion::Angle(p.a, Quaternion::Slerp(p.a, p.b, t)),
                        t * Quaternion::Angle(p.a, p.b), 0.2f);
        }
    }
}

TEST(QuaternionTest, LerpMeetsSlerpAtTheMidpointAndStaysOnTheShortArc) {
    for (const Pair& p : InterpolationPairs()) {
        Quaternion mid = Quaternion::Lerp(p.a, p.b, 0.5f);
        // A plain average of two different unit quaternions is shorter than 1, so this holds only
        // if Lerp normalises its result.
        EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
        // The midpoint is the one place between the ends where both methods must agree, as the
        // normalised average halves the arc by symmetry. Elsewhere Lerp's angular speed varies.
        EXPECT_TRUE(SameRotation(mid, glm::slerp(ToGlm(p.a), ToGlm(p.b), 0.5f)));
        for (float t : {0.1f, 0.3f, 0.8f}) {
            Quaternion q = Quaternion::Lerp(p.a, p.b, t);
            float total = Quaternion::Angle(p.a, p.b);
            // The two parts add up to the whole only when q lies on the arc between the ends; off
            // it the sum would be larger. How far along q lies is left open.
            EXPECT_NEAR(Quaternion::Angle(p.a, q) + Quaternion::Angle(q, p.b), total, 0.2f) << "t = " << t;
        }
    }
}

// Below 0 the first end comes back and above 1 the second. In the unclamped check the target is a
// turned by a further 40 degrees, so t = 1.5 has to end up 40 * 1.5 = 60 degrees from a.
TEST(QuaternionTest, LerpAndSlerpClampT) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::Euler(-60, 150, 5);
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    // Unclamped, the turn carries on past the end.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, Quaternion::Euler(0, 40, 0) * a, 1.5f)),
                60.0f, 0.05f);
}

TEST(QuaternionTest, LookRotationPointsForwardExactlyAndUpAsCloseAsPossible) {
    struct Case {
        Vector3 forward, up;
    };
    // In each row up points away from the line of forward, so the part of it across forward is not
    // zero and the expected up can be normalised. The parallel case has its own test below.
    const Case cases[] = {
        {Vector3::forward, Vector3::up},    {Vector3::right, Vector3::up}, {{1, 1, 1}, Vector3::up},
        {{0, -3, 1}, Vector3::up},          {{2, 0, -5}, {1, 1, 0}},       {Vector3::back, Vector3::up},
        {{0.1f, 0.2f, -1}, Vector3::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "forward (" << c.forward.x << ", " << c.forward.y << ", " << c.forward.z << ")");
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        Vector3 f = c.forward.normalized();
        EXPECT_TRUE(Near(q * Vector3::forward, f));
        // The closest up is the requested one with its forward part taken out.
        EXPECT_TRUE(Near(q * Vector3::up, Vector3::ProjectOnPlane(c.up, f).normalized()));
        // GLM needs a unit direction here, so it gets f, whereas the engine was given the raw
        // forward.
        EXPECT_TRUE(SameRotation(q, glm::quatLookAtLH(ToGlm(f), ToGlm(c.up))));
    }
}

TEST(QuaternionTest, LookRotationWithUpAlongForwardStillPointsForward) {
    const Vector3 forwards[] = {Vector3::up, Vector3::down, {0, 5, 0}};
    for (Vector3 forward : forwards) {
        // Each of these ups is zero or lies along forward, so its cross product with forward is
        // zero and gives no sideways axis. LookRotation has to find another one.
        for (Vector3 up : {Vector3::up, Vector3::zero, forward}) {
            Quaternion q = Quaternion::LookRotation(forward, up);
            ASSERT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
            EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
            // Which way up ends is not checked, because the input does not settle it. The result
            // only has to be a unit rotation that points forward correctly.
            EXPECT_TRUE(Near(q * Vector3::forward, forward.normalized()));
        }
    }
    // Without a forward there is nothing to look along, so identity is expected.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
}

TEST(QuaternionTest, FromToRotationTurnsOneDirectionOntoTheOther) {
    struct Case {
        Vector3 from, to;
    };
    // Opposite directions are the hard rows: their cross product is zero, and any axis at right
    // angles to them gives a valid half turn. The third row has parallel vectors of different
    // length, which need no turn.
    const Case cases[] = {
        {Vector3::forward, Vector3::right}, {{1, 2, 3}, {-3, 0.5f, 2}},   {Vector3::up, Vector3::up * 4},
        {Vector3::right, Vector3::left},    {Vector3::up, Vector3::down}, {{1, 1, 0}, {-2, -2, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // Only where from lands is checked, not the axis used, so any valid half turn passes. Both
        // sides are normalised because a rotation keeps length and from and to may differ in it.
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << "from (" << c.from.x << ", " << c.from.y << ", " << c.from.z << ")";
    }
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheGivenAngle) {
    Quaternion from = Quaternion::Euler(0, 0, 0);
    Quaternion to = Quaternion::Euler(0, 100, 0);
    // The ends are 100 degrees apart, so a step of 30 is taken in full, while a step of 250 must
    // stop at to and not turn past it.
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 30)), 30.0f, 0.05f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 250), to));
}

} // namespace
