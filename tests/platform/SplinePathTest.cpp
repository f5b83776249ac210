/*
 * Checks a spline path component against answers known by other means: straight lines, circles, a
 * precomputed table and dense sampling. The fixture builds a path on a fresh entity from positions
 * and up vectors. The tests then turn distances into curve fractions with Travel, fractions into
 * placements with Evaluate, and world points back into fractions with Project. Several tests close
 * the circle, feeding a fraction from Travel to PathLength or EvaluatePosition and expecting the
 * distance back. The last ones cover content that fails validation and the lookup of the component
 * by name.
 */
#include "platform/spline/SplinePath.h"

#include "WorldFixture.h"
#include "platform/content/TypeRegistry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class SplinePathTest : public ::testing::Test, public WorldTest {
protected:
    // A point without an entry in ups gets the zero vector, which stands for "no up of its own"
    // and is evaluated as world up. The path belongs to its entity in the fixture's world, so the
    // reference is good until that entity is destroyed.
    SplinePath& MakePath(std::vector<Vector3> positions, std::vector<Vector3> ups = {}) {
        Entity& e = world.CreateEntity("path");
        SplinePath& path = e.AddComponent<SplinePath>();
        for (size_t i = 0; i < positions.size(); ++i) {
            path.points.push_back({positions[i], i < ups.size() ? ups[i] : Vector3::zero});
        }
        return path;
    }

    // Dividing by points - 1 puts the last point at the full angle, so one whole turn ends where
    // it began: 65 points over one turn make 64 steps of 5.625 degrees. It needs at least two
    // points, since one would divide zero by zero.
    static std::vector<Vector3> Circle(float radius, int points, float turns) {
        std::vector<Vector3> out;
        for (int i = 0; i < points; ++i) {
            float a = 2.0f * Mathf::PI * turns * static_cast<float>(i) / static_cast<float>(points - 1);
            out.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
        }
        return out;
    }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Unevenly spaced points on a line: the curve stays on the line and its speed varies along each
// segment, so arc length (the z coordinate) checks the integration and its inversion exactly.
TEST_F(SplinePathTest, AStraightPathMeasuresAndTravelsExactly) {
    // The segments are 1, 9, 2 and 18 units long, 30 in total.
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 12}, {0, 0, 30}});
    std::string error;
    ASSERT_TRUE(path.ValidateData(error)) << error;
    EXPECT_NEAR(path.PathLength(), 30.0f, 1e-4f);
    // The distances fall inside segments, on the points at 1 and 10, and just short of the end.
    for (float d : {0.0f, 0.3f, 1.0f, 4.56f, 10.0f, 11.0f, 17.25f, 29.99f}) {
        float f = path.Travel(0.0f, d);
        ExpectNear(path.EvaluatePosition(f), {0, 0, d}, 1e-4f, "travelled " + std::to_string(d));
        EXPECT_NEAR(path.PathLength(0.0f, f), d, 1e-4f);
    }
    // Travel also starts from the middle of a segment: from z = 5, going 8 further passes the
    // points at 10 and 12 and stops at 13, and going back 2 stays in the same segment.
    float from = path.Travel(0.0f, 5.0f);
    ExpectNear(path.EvaluatePosition(path.Travel(from, 8.0f)), {0, 0, 13}, 1e-4f, "from 5 on by 8");
    ExpectNear(path.EvaluatePosition(path.Travel(from, -2.0f)), {0, 0, 3}, 1e-4f, "back by 2");
    // Overshooting stops exactly at the end fraction, so these two compare without a tolerance.
    EXPECT_EQ(path.Travel(from, 100.0f), 1.0f);
    EXPECT_EQ(path.Travel(from, -100.0f), 0.0f);
    // The length between two fractions has no sign: either order measures from z = 1 to z = 12.
    EXPECT_NEAR(path.PathLength(0.75f, 0.25f), path.PathLength(0.25f, 0.75f), 1e-6f);
}

TEST_F(SplinePathTest, TheCurveIsCentripetalCatmullRomWithMirroredEnds) {
    SplinePath& path = MakePath({{0, 0, 0}, {3, 1, 5}, {-2, 0, 9}, {4, 2, 14}});
    // Worked out with the Barry-Goldman pyramid (knot steps |chord|^0.5), phantom end points
    // mirrored through the first and last points.
    struct Row {
        float fraction;
        Vector3 position;
    };
    // Three segments share the fractions evenly, so 0.1 is 0.3 of the way along the first, 0.5 the
    // middle of the second and 0.9 is 0.7 along the third. The mirrored end points are (-3, -1,
    // -5) and (10, 4, 19), which shape the first and last rows.
    const Row rows[] = {
        {0.1f, {1.139400f, 0.360193f, 1.536269f}},  {0.25f, {2.784375f, 0.884359f, 3.830957f}},
        {0.5f, {0.407001f, 0.465779f, 7.050297f}},  {0.6f, {-1.494850f, 0.064480f, 8.190963f}},
        {0.9f, {1.815443f, 1.296514f, 12.482111f}},
    };
    for (const Row& row : rows) {
        ExpectNear(path.EvaluatePosition(row.fraction), row.position, 1e-5f,
                   "at " + std::to_string(row.fraction));
    }
}

TEST_F(SplinePathTest, ACurvedPathsLengthMatchesAFineChordSum) {
    SplinePath& path =
        MakePath({{0, 0, 0}, {3, 1, 5}, {-2, 0, 9}, {4, 2, 14}, {4, 2.5f, 15}, {0, 0, 25}, {10, 0, 30}});
    // 20000 chords leave a discretisation error near 1e-6 units on this path.
    double chords = 0.0;
    // Chords are summed in double, since adding 20000 small floats would lose more than the
    // tolerance below.
    Vector3 previous = path.EvaluatePosition(0.0f);
    for (int i = 1; i <= 20000; ++i) {
        Vector3 p = path.EvaluatePosition(static_cast<float>(i) / 20000.0f);
        chords += (p - previous).magnitude();
        previous = p;
    }
    EXPECT_NEAR(path.PathLength(), chords, 1e-4);
    // Half the length is generally not at fraction 0.5 here, because segments of different lengths
    // take equal shares of the fraction. Both sides of the point found must measure the same.
    float half = path.Travel(0.0f, static_cast<float>(chords / 2.0));
    EXPECT_NEAR(path.PathLength(0.0f, half), chords / 2.0, 1e-4);
    EXPECT_NEAR(path.PathLength(half, 1.0f), chords / 2.0, 1e-4);
}

// Four segments take a quarter of the range each, however long they are: the 1 unit segment ends
// at 0.25 and the 9 unit one at 0.5.
TEST_F(SplinePathTest, FractionsRunEvenlyOverTheSegments) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 12}, {0, 0, 30}});
    ExpectNear(path.EvaluatePosition(0.25f), {0, 0, 1}, 1e-5f, "first point");
    ExpectNear(path.EvaluatePosition(0.5f), {0, 0, 10}, 1e-5f, "second point");
    ExpectNear(path.EvaluatePosition(0.75f), {0, 0, 12}, 1e-5f, "third point");
    EXPECT_NEAR(path.PathLength(0.5f, 0.75f), 2.0f, 1e-4f);
}

TEST_F(SplinePathTest, ProjectFindsTheNearestPointBetweenTwoFractions) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 12}, {0, 0, 30}});
    // The offset (3, 5) is square to the line, so the nearest point keeps z = 7.
    SplineSample s = path.Project({3, 5, 7});
    ExpectNear(s.position, {0, 0, 7}, 1e-4f, "beside the path");
    EXPECT_NEAR(path.PathLength(0.0f, s.fraction), 7.0f, 1e-4f);
    EXPECT_LT(Quaternion::Angle(s.rotation, Quaternion::identity), 1e-2f) << "looking along +Z with world up";

    ExpectNear(path.Project({0, 0, -5}).position, {0, 0, 0}, 1e-5f, "before the start");
    ExpectNear(path.Project({1, 0, 40}).position, {0, 0, 30}, 1e-5f, "past the end");
    // The free answer would be z = 20. With the search ended at 0.5 the nearest point is that
    // bound itself, at z = 10, and the fraction must be the bound exactly.
    SplineSample limited = path.Project({0, 0, 20}, 0.0f, 0.5f);
    EXPECT_EQ(limited.fraction, 0.5f);
    ExpectNear(limited.position, {0, 0, 10}, 1e-5f, "only the first half searched");
    ExpectNear(path.Project({0, 0, 11}, 0.75f, 0.5f).position, {0, 0, 11}, 1e-4f, "bounds in either order");
}

// A long path that doubles back on itself: the nearest point may lie on a segment far down the
// list from the nearest one found early, and a search that passes over far segments must not
// pass over it. Checked against a dense walk along the whole path.
TEST_F(SplinePathTest, ProjectFindsTheNearestPointOnAPathThatDoublesBack) {
    // The way out zigzags between x = 0 and x = 3 up to z = 203, and the way back runs at x = 12
    // to 14 from z = 205 down to z = 2. Points at similar z are therefore far apart in the list,
    // most of all near the two open ends.
    std::vector<Vector3> points;
    for (int i = 0; i < 30; ++i) {
        points.push_back({static_cast<float>(i % 2 == 0 ? 0 : 3), 0.0f, static_cast<float>(i) * 7.0f});
    }
    for (int i = 29; i >= 0; --i) {
        points.push_back({12.0f + static_cast<float>(i % 3), 1.0f, static_cast<float>(i) * 7.0f + 2.0f});
    }
    SplinePath& path = MakePath(points);
    // The queries lie between the two legs, beside the start, at the turn and between the open
    // ends.
    for (Vector3 q : {Vector3(8, 0, 50), Vector3(7, 1, 120), Vector3(-4, 0, 3), Vector3(13, 1, 205),
                      Vector3(6.5f, 0, 0)}) {
        float dense = INFINITY;
        for (int k = 0; k <= 40000; ++k) {
            dense = std::min(dense,
                             Vector3::Distance(path.EvaluatePosition(static_cast<float>(k) / 40000.0f), q));
        }
        // Project may do better than the dense walk, which looks at separate samples; being
        // farther away than the walk's best is what fails.
        EXPECT_LE(Vector3::Distance(path.Project(q).position, q), dense + 1e-3f) << q.x << " " << q.z;
    }
}

TEST_F(SplinePathTest, PointsOnACircleGiveItsCircumferenceAndAngles) {
    const float radius = 10.0f;
    SplinePath& path = MakePath(Circle(radius, 65, 1.0f));
    float circumference = 2.0f * Mathf::PI * radius;
    // The curve only approximates the circle between its points; that, not the integration, sets
    // the tolerance here.
    EXPECT_NEAR(path.PathLength(), circumference, circumference * 1e-4f);
    // Turns 0.125, 0.25 and 0.5 land on points 8, 16 and 32 of the circle, while 0.8 lands between
    // points 51 and 52.
    for (float turn : {0.125f, 0.25f, 0.5f, 0.8f}) {
        float a = 2.0f * Mathf::PI * turn;
        Vector3 onCircle{radius * std::cos(a), 0.0f, radius * std::sin(a)};
        ExpectNear(path.EvaluatePosition(path.Travel(0.0f, circumference * turn)), onCircle, 5e-3f,
                   "travelled " + std::to_string(turn) + " turn");
        // Scaling by 1.5 moves the query straight outwards from the centre, so the nearest point
        // stays the same.
        SplineSample s = path.Project(onCircle * 1.5f);
        ExpectNear(s.position, onCircle, 5e-3f,
                   "projected from outside at " + std::to_string(turn) + " turn");
        // Counterclockwise seen from above: the direction of travel is the tangent (-sin, 0, cos).
        ExpectNear(s.rotation * Vector3::forward, {-std::sin(a), 0.0f, std::cos(a)}, 1e-3f, "heading");
        ExpectNear(s.rotation * Vector3::up, Vector3::up, 1e-3f, "level");
    }
    SplineSample s = path.Project({0, 0, 0});
    EXPECT_TRUE(std::isfinite(s.fraction)) << "every point is nearest from the centre; any will do";
}

// EvaluateAtDistance must agree exactly with Travel followed by Evaluate, so callers can swap one
// for the other. Nine points get four up vectors, one of them zero, which mixes own and default
// ups, and the moved transform brings world space in.
TEST_F(SplinePathTest, EvaluatingAtADistanceIsEvaluatingWhereTravelLeads) {
    SplinePath& path = MakePath(Circle(7.0f, 9, 0.8f), {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {-1, 1, 1}});
    path.transform().SetPosition({3, -2, 40});
    const float length = path.PathLength();
    // Beyond ordinary distances the list has both ends, overshoot on either side and non-finite
    // input. A NaN never equals itself, so the fraction comparison also demands that a NaN
    // distance gives a real fraction.
    for (float d :
         {0.0f, 0.001f, 2.5f, length / 3.0f, length - 1e-3f, length, length + 4.0f, -3.0f, NAN, INFINITY}) {
        SCOPED_TRACE(d);
        const SplineSample direct = path.EvaluateAtDistance(d);
        const SplineSample stepwise = path.Evaluate(path.Travel(0.0f, d));
        EXPECT_EQ(direct.fraction, stepwise.fraction);
        EXPECT_EQ(direct.position, stepwise.position);
        EXPECT_EQ(direct.rotation, stepwise.rotation);
    }
}

TEST_F(SplinePathTest, PointsAreInThePathsLocalSpace) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    Transform& t = path.transform();
    t.SetPosition({100, 0, 0});
    t.SetEulerAngles({0, 90, 0});
    // Fraction 0.5 is points[1], 10 units along local +Z, which the quarter turn and the offset of
    // 100 take to x = 110. Its local up +X becomes world -Z.
    SplineSample mid = path.Evaluate(0.5f);
    ExpectNear(mid.position, {110, 0, 0}, 1e-4f, "local +Z is world +X");
    ExpectNear(mid.rotation * Vector3::forward, {1, 0, 0}, 1e-4f, "heading along world +X");
    ExpectNear(mid.rotation * Vector3::up, {0, 0, -1}, 1e-4f, "the point's own up turns with the path");
    // Fraction 0.25 is the middle of the first segment, whose start has a zero up and so counts as
    // world up.
    ExpectNear(path.Evaluate(0.25f).rotation * Vector3::up, Vector3(0, 1, -1).normalized(), 1e-3f,
               "halfway between world up and the turned up");

    // The turn stays in force, so the last point, 20 along local +Z, shows up at x = 20. Moving
    // the transform or editing a point takes effect without a call to rebuild the path.
    t.SetPosition({0, 5, 0});
    ExpectNear(path.EvaluatePosition(1.0f), {20, 5, 0}, 1e-4f, "follows its transform");
    path.points[2].position = {0, 0, 30};
    EXPECT_NEAR(path.PathLength(), 30.0f, 1e-4f) << "and its points";
}

TEST_F(SplinePathTest, ADegeneratePathIsAContentErrorNamingThePoint) {
    const float nan = std::nanf("");
    struct Row {
        std::vector<Vector3> positions;
        std::vector<Vector3> ups;
        const char* message;
    };
    const Row rows[] = {
        {{}, {}, "at least two points, this one has 0"},
        {{{1, 2, 3}}, {}, "at least two points, this one has 1"},
        {{{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 9}}, {}, "points[2] repeats points[1] at (0, 0, 5)"},
        {{{0, 0, 0}, {0, 0, 0}}, {}, "points[1] repeats points[0]"},
        {{{0, 0, 0}, {0, nan, 5}, {0, 0, 9}}, {}, "points[1] has a position that is not a finite number"},
        {{{0, 0, 0}, {0, 0, 5}},
         {{0, 0, 0}, {nan, 1, 0}},
         "points[1] has an up vector that is not a finite number"},
    };
    for (const Row& row : rows) {
        SplinePath& path = MakePath(row.positions, row.ups);
        std::string error;
        EXPECT_FALSE(path.ValidateData(error)) << row.message;
        // The message is looked up as a part of the error, so the text around it may differ.
        EXPECT_NE(error.find(row.message), std::string::npos) << error;

        // Whatever is asked of it, it answers with numbers.
        for (float f : {0.0f, 0.3f, 1.0f, nan}) {
            // Adding the components checks them together: a NaN or an infinity in one of them
            // cannot come out of the sum as a finite number.
            SplineSample s = path.Evaluate(f);
            EXPECT_TRUE(std::isfinite(s.position.x + s.position.y + s.position.z + s.fraction))
                << row.message;
            EXPECT_TRUE(std::isfinite(s.rotation.x + s.rotation.y + s.rotation.z + s.rotation.w))
                << row.message;
            EXPECT_TRUE(std::isfinite(path.Travel(f, 3.0f))) << row.message;
            EXPECT_TRUE(std::isfinite(path.PathLength(0.0f, f))) << row.message;
            // A NaN inside the query point is combined with each end fraction, which is NaN itself
            // in the last round.
            SplineSample p = path.Project({1, nan, 2}, 0.0f, f);
            EXPECT_TRUE(std::isfinite(p.position.x + p.fraction)) << row.message;
            EXPECT_TRUE(std::isfinite(path.Project({4, 0, 4}).fraction)) << row.message;
        }
        world.Destroy(path.entity());
    }
    // Validation rejects this path, yet its length is still 5 + 0 + 4 = 9.
    SplinePath& repeated = MakePath({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 9}});
    EXPECT_NEAR(repeated.PathLength(), 9.0f, 1e-4f) << "the repeated point is passed over";
}

// Lookup goes by the name as a string, and so do the fields, so renaming the component, points,
// position or up breaks this test. The validate entry must be set for the check to be reachable
// through the type information.
TEST(SplinePathRegistrationTest, ScenesNameItWithItsPointsAndItsCheck) {
    const TypeInfo* info = TypeRegistry::Instance().FindComponent("SplinePath");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->FindField("points"), nullptr);
    EXPECT_TRUE(static_cast<bool>(info->validate));
    const TypeInfo& point = RecordTypeOf<SplinePoint>();
    EXPECT_NE(point.FindField("position"), nullptr);
    EXPECT_NE(point.FindField("up"), nullptr);
}

} // namespace
