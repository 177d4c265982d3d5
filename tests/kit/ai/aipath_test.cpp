#include "kit/ai/ai_path.h"

#include "engine/core/component_registry.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/ai/ai_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using engine::Vec3;
using Torvek::AIPath;

namespace {

struct Mark {
    Vec3 position;
    float left = 0;
    float right = 0;
    float speed = 150;
};

// Corners of a 10 m square on the ground, driven A, B, C, D.
const std::vector<Mark> kSquare = {{{0, 0, 0}}, {{10, 0, 0}}, {{10, 0, 10}}, {{0, 0, 10}}};

// A route object with its markers as children, fields set before creation.
AIPath* makeRoute(engine::World& w, const std::vector<Mark>& marks, bool looped,
                  float maxSpeedLimit = 150, const std::string& name = "Route") {
    engine::GameObject* route = w.createObject(name);
    w.beginBatch();
    auto* path = route->addComponent<AIPath>();
    path->LoopedPath = looped;
    path->MaxSpeedLimit = maxSpeedLimit;
    for (size_t i = 0; i < marks.size(); ++i) {
        engine::GameObject* m = w.createObject("WP" + std::to_string(i), &route->transform());
        m->transform().setPosition(marks[i].position);
        path->Waypoints.emplace_back(&m->transform(), marks[i].left, marks[i].right,
                                     marks[i].speed);
    }
    w.endBatch();
    return path;
}

Vec3 positionAt(AIPath& path, float dist) {
    float left, right, speed;
    return path.GetRoutePosition(dist, left, right, speed);
}

void expectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class AIPathTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setStderr(false); }
    engine::World world;
};

// Expected points are the Catmull-Rom formula worked by hand at the middle
// of a chord, with the control points the route should pick there.
struct PositionCase {
    const char* what;
    bool looped;
    float dist;
    Vec3 expected;
};

class SquareRoutePositions : public AIPathTest,
                             public ::testing::WithParamInterface<PositionCase> {};

TEST_P(SquareRoutePositions, LiesOnTheSplineThroughTheCorners) {
    const PositionCase& c = GetParam();
    AIPath* path = makeRoute(world, kSquare, c.looped);
    expectNear(positionAt(*path, c.dist), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquareRoutePositions,
                         ::testing::Values(
                             // Looped: the first chord bends out through D and C.
                             PositionCase{"loop_first_chord", true, 5, {5, 0, -1.25f}},
                             // The closing stretch D to A, bent by C and B.
                             PositionCase{"loop_closing_stretch", true, 35, {-1.25f, 0, 5}},
                             PositionCase{"loop_wraps_past_length", true, 45, {5, 0, -1.25f}},
                             PositionCase{
                                 "loop_wraps_many_laps", true, 40 * 7 + 35, {-1.25f, 0, 5}},
                             PositionCase{"loop_wraps_negative", true, -5, {-1.25f, 0, 5}},
                             PositionCase{"loop_length_is_start", true, 40, {0, 0, 0}},
                             // Open: the start stands in for the missing neighbour before A.
                             PositionCase{"open_first_chord", false, 5, {5, 0, -0.625f}},
                             // ...and the end for the one after D.
                             PositionCase{"open_last_chord", false, 25, {5, 0, 10.625f}},
                             PositionCase{"open_at_length", false, 30, {0, 0, 10}},
                             PositionCase{"open_past_length", false, 1000, {0, 0, 10}},
                             PositionCase{"open_negative", false, -1, {0, 0, 0}},
                             PositionCase{"open_far_negative", false, -500, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AIPathTest, LoopedSquareIsFortyMetresAndHitsTheSecondCornerExactly) {
    AIPath* path = makeRoute(world, kSquare, true);
    EXPECT_FLOAT_EQ(path->Length(), 40.0f);
    // Exact, not approximate: the spline passes through its start point.
    EXPECT_EQ(positionAt(*path, 10), Vec3(10, 0, 0));
    EXPECT_EQ(positionAt(*path, 45), positionAt(*path, 5));
}

TEST_F(AIPathTest, OpenSquareIsThirtyMetresAndStopsPointingAtItsEnd) {
    AIPath* path = makeRoute(world, kSquare, false);
    EXPECT_FLOAT_EQ(path->Length(), 30.0f);
    for (float d : {30.0f, 30.05f, 31.0f, 500.0f}) {
        AIPath::RoutePoint p = path->GetRoutePoint(d);
        EXPECT_EQ(p.Position, Vec3(0, 0, 10)) << d;
        EXPECT_EQ(p.Direction, Vec3(0, 0, 0)) << d;
    }
    engine::GameObject* last = world.find("Route/WP3");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(path->GetLastPoint(), &last->transform());
}

TEST_F(AIPathTest, NegativeDistanceOnAnOpenRouteGivesTheFirstWaypointAndItsValues) {
    std::vector<Mark> marks = kSquare;
    marks[0] = {{0, 0, 0}, 1.5f, 2.5f, 12};
    marks[3] = {{0, 0, 10}, 7, 8, 90};
    AIPath* path = makeRoute(world, marks, false);
    float left = -1, right = -1, speed = -1;
    Vec3 p = path->GetRoutePosition(-3, left, right, speed);
    expectNear(p, {0, 0, 0});
    EXPECT_FLOAT_EQ(left, 1.5f);
    EXPECT_FLOAT_EQ(right, 2.5f);
    EXPECT_FLOAT_EQ(speed, 12);
}

TEST_F(AIPathTest, DirectionIsUnitAlongTheLoopAndFollowsTheTravel) {
    AIPath* path = makeRoute(world, kSquare, true);
    // Middle of each chord: the spline is symmetric there, so the direction
    // is the chord's own.
    const struct {
        float dist;
        Vec3 dir;
    } cases[] = {{5, {1, 0, 0}}, {15, {0, 0, 1}}, {25, {-1, 0, 0}}, {35, {0, 0, -1}}};
    for (const auto& c : cases) {
        AIPath::RoutePoint p = path->GetRoutePoint(c.dist - 0.05f);
        expectNear(p.Direction, c.dir, 1e-3f);
        EXPECT_NEAR(engine::vec::magnitude(p.Direction), 1.0f, 1e-5f) << c.dist;
    }
}

TEST_F(AIPathTest, StraightUnevenRouteStaysOnItsLine) {
    AIPath* path = makeRoute(world, {{{0, 0, 0}}, {{0, 0, 3}}, {{0, 0, 20}}, {{0, 0, 24}}}, false);
    for (float d = 0; d < 24; d += 0.7f) {
        AIPath::RoutePoint p = path->GetRoutePoint(d);
        EXPECT_NEAR(p.Position.x, 0, 1e-5f);
        expectNear(p.Direction, {0, 0, 1}, 1e-5f);
    }
}

struct ValueCase {
    float dist;
    float left;
    float right;
    float speed;
};

class WaypointValueInterpolation : public AIPathTest,
                                   public ::testing::WithParamInterface<ValueCase> {};

TEST_P(WaypointValueInterpolation, IsLinearInChordDistance) {
    std::vector<Mark> marks = kSquare;
    marks[0] = {{0, 0, 0}, 1, 2, 10};
    marks[1] = {{10, 0, 0}, 3, 6, 30};
    marks[2] = {{10, 0, 10}, 0, 0, 50};
    marks[3] = {{0, 0, 10}, 5, 4, 20};
    AIPath* path = makeRoute(world, marks, true);
    const ValueCase& c = GetParam();
    AIPath::RoutePoint p = path->GetRoutePoint(c.dist);
    EXPECT_NEAR(p.OvertakeZoneLeft, c.left, 1e-4f);
    EXPECT_NEAR(p.OvertakeZoneRight, c.right, 1e-4f);
    EXPECT_NEAR(p.SpeedLimit, c.speed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaypointValueInterpolation,
                         ::testing::Values(ValueCase{0, 1, 2, 10}, ValueCase{2.5f, 1.5f, 3, 15},
                                           ValueCase{5, 2, 4, 20}, ValueCase{10, 3, 6, 30},
                                           ValueCase{15, 1.5f, 3, 40},
                                           // Closing stretch: D back to A.
                                           ValueCase{35, 3, 3, 15}, ValueCase{39, 1.4f, 2.2f, 11}));

TEST_F(AIPathTest, HalfwayValuesAreTheMeanWhileThePositionFollowsTheSpline) {
    std::vector<Mark> marks = kSquare;
    marks[0].left = 1;
    marks[1].left = 3;
    AIPath* path = makeRoute(world, marks, true);
    AIPath::RoutePoint p = path->GetRoutePoint(5);
    EXPECT_FLOAT_EQ(p.OvertakeZoneLeft, 2);
    // Not the chord's midpoint (5, 0, 0).
    expectNear(p.Position, {5, 0, -1.25f});
}

struct LimitCase {
    float authored;
    float maxSpeedLimit;
    float expected;
};

class SpeedLimitClamp : public AIPathTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SpeedLimitClamp, AppliesToTheListAndEveryQuery) {
    const LimitCase& c = GetParam();
    std::vector<Mark> marks = kSquare;
    for (Mark& m : marks) m.speed = c.authored;
    AIPath* path = makeRoute(world, marks, true, c.maxSpeedLimit);
    for (const auto& w : path->Waypoints) EXPECT_FLOAT_EQ(w.SpeedLimit, c.expected);
    for (float d : {0.0f, 9.9f, 10.0f, 10.1f, 27.0f, 39.99f})
        EXPECT_FLOAT_EQ(path->GetRoutePoint(d).SpeedLimit, c.expected) << d;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedLimitClamp,
                         ::testing::Values(LimitCase{200, 150, 150}, LimitCase{-20, 150, 0},
                                           LimitCase{90, 150, 90}, LimitCase{80, 50, 50}));

TEST_F(AIPathTest, OneClampedWaypointReadsItsLimitNearIt) {
    std::vector<Mark> marks = kSquare;
    for (Mark& m : marks) m.speed = 40;
    marks[1].speed = 200;
    AIPath* path = makeRoute(world, marks, false);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(10).SpeedLimit, 150);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(7.5f).SpeedLimit, 40 + 0.75f * 110);
}

TEST_F(AIPathTest, PositionsAreTakenAtCreationAndMissingMarkersCountAsOrigin) {
    engine::GameObject* route = world.createObject("Route");
    engine::GameObject* a = world.createObject("A", &route->transform());
    engine::GameObject* b = world.createObject("B", &route->transform());
    a->transform().setPosition({0, 0, 4});
    b->transform().setPosition({0, 0, 10});
    world.beginBatch();
    auto* path = route->addComponent<AIPath>();
    path->LoopedPath = false;
    path->Waypoints = {
        {&a->transform(), 0, 0, 10}, {nullptr, 0, 0, 10}, {&b->transform(), 0, 0, 10}};
    world.endBatch();
    // 4 m from A to the origin, then 10 m out to B.
    EXPECT_FLOAT_EQ(path->Length(), 14.0f);
    EXPECT_EQ(positionAt(*path, 4), Vec3(0, 0, 0));
    b->transform().setPosition({50, 0, 50});
    EXPECT_EQ(positionAt(*path, 14), Vec3(0, 0, 10));
}

TEST_F(AIPathTest, WaypointPositionsReadTheMarkerOrZero) {
    engine::GameObject* parent = world.createObject("P");
    parent->transform().setPosition({1, 2, 3});
    engine::GameObject* m = world.createObject("M", &parent->transform());
    m->transform().setLocalPosition({0, 0, 5});
    AIPath::WaypointData w(&m->transform(), 1, 2, 3);
    EXPECT_EQ(w.position(), Vec3(1, 2, 8));
    EXPECT_EQ(w.localPosition(), Vec3(0, 0, 5));
    world.destroy(m);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(w.position(), Vec3(0, 0, 0));
    EXPECT_EQ(w.localPosition(), Vec3(0, 0, 0));
}

TEST_F(AIPathTest, TooFewWaypointsGiveAZeroAnswerInsteadOfAFault) {
    for (size_t count : {0u, 1u}) {
        AIPath* path =
            makeRoute(world, std::vector<Mark>(kSquare.begin(), kSquare.begin() + count), true);
        EXPECT_EQ(path->Length(), 0.0f);
        for (float d : {-1.0f, 0.0f, 5.0f}) {
            AIPath::RoutePoint p = path->GetRoutePoint(d);
            EXPECT_EQ(p.Position, Vec3(0, 0, 0));
            EXPECT_EQ(p.Direction, Vec3(0, 0, 0));
            EXPECT_EQ(p.SpeedLimit, 0.0f);
        }
    }
}

TEST_F(AIPathTest, LoopOfCoincidentWaypointsAnswersTheirPosition) {
    AIPath* path = makeRoute(world, {{{3, 0, 3}}, {{3, 0, 3}}, {{3, 0, 3}}}, true);
    EXPECT_EQ(path->Length(), 0.0f);
    AIPath::RoutePoint p = path->GetRoutePoint(12);
    EXPECT_EQ(p.Position, Vec3(3, 0, 3));
    EXPECT_EQ(p.Direction, Vec3(0, 0, 0));
}

TEST_F(AIPathTest, FirstRouteOfEachLoadedSceneBecomesFirstPath) {
    world.scenes().setBuildList({"Level1", "Level2"});
    std::vector<AIPath*> built;
    world.scenes().setBuilder([&](engine::World& w, const std::string& scene, std::string&) {
        built.clear();
        built.push_back(makeRoute(w, kSquare, true, 150, scene + "_Main"));
        built.push_back(makeRoute(w, kSquare, false, 150, scene + "_Shortcut"));
        return true;
    });

    ASSERT_TRUE(world.scenes().loadNow(0));
    EXPECT_EQ(AIPath::FirstPath(), built[0]);
    ASSERT_EQ(AIPath::AIPaths().size(), 2u);

    ASSERT_TRUE(world.scenes().loadNow(1));
    // Level1's routes were destroyed without leaving the list; they count
    // as absent, so Level2's first route takes over.
    EXPECT_EQ(AIPath::FirstPath(), built[0]);
    EXPECT_EQ(AIPath::FirstPath()->gameObject().name(), "Level2_Main");
    ASSERT_EQ(AIPath::AIPaths().size(), 2u);
    EXPECT_EQ(AIPath::AIPaths()[0].get(), built[0]);
    EXPECT_EQ(AIPath::AIPaths()[1].get(), built[1]);
}

TEST_F(AIPathTest, DestroyedFirstPathReadsAsAbsent) {
    AIPath* first = makeRoute(world, kSquare, true, 150, "First");
    AIPath* second = makeRoute(world, kSquare, true, 150, "Second");
    EXPECT_EQ(AIPath::FirstPath(), first);
    world.destroy(&first->gameObject());
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(AIPath::FirstPath(), nullptr);
    // A later route joins the live list behind the second one; it does not
    // take over, since a live route is still registered.
    AIPath* third = makeRoute(world, kSquare, true, 150, "Third");
    EXPECT_EQ(AIPath::FirstPath(), nullptr);
    ASSERT_EQ(AIPath::AIPaths().size(), 2u);
    EXPECT_EQ(AIPath::AIPaths()[0].get(), second);
    EXPECT_EQ(AIPath::AIPaths()[1].get(), third);
}

TEST_F(AIPathTest, LoadsFromASceneFile) {
    Torvek::registerAiComponents();
    const engine::Json scene = engine::Json::parse(R"({
      "name": "Track",
      "objects": [
        { "name": "Route",
          "components": [ { "type": "AIPath", "LoopedPath": false, "MaxSpeedLimit": 60,
            "Waypoints": [
              { "Point": "Route/S", "OvertakeZoneLeft": 2, "OvertakeZoneRight": 3, "SpeedLimit": 99 },
              { "Point": "Route/E", "OvertakeZoneLeft": 4, "OvertakeZoneRight": 5, "SpeedLimit": 20 }
            ] } ],
          "children": [
            { "name": "S", "position": [0, 0, 0] },
            { "name": "E", "position": [0, 0, 50] }
          ] }
      ] })");
    std::string error;
    ASSERT_TRUE(engine::content::loadSceneJson(world, scene, "track.scene.json", error)) << error;
    engine::GameObject* route = world.find("Route");
    ASSERT_NE(route, nullptr);
    AIPath* path = route->getComponent<AIPath>();
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->LoopedPath);
    EXPECT_FLOAT_EQ(path->Length(), 50);
    AIPath::RoutePoint p = path->GetRoutePoint(25);
    expectNear(p.Position, {0, 0, 25});
    EXPECT_FLOAT_EQ(p.OvertakeZoneLeft, 3);
    EXPECT_FLOAT_EQ(p.OvertakeZoneRight, 4);
    EXPECT_FLOAT_EQ(p.SpeedLimit, 40);  // (60 clamped + 20) / 2
    EXPECT_EQ(path->GetLastPoint(), &world.find("Route/E")->transform());
}

}  // namespace

namespace {

TEST(AIPathWaypoints, ARouteOfFewerThanTwoWaypointsSaysSo) {
    for (size_t n : {0u, 1u}) {
        engine::World w;
        engine::LogCapture log;
        makeRoute(w, std::vector<Mark>(kSquare.begin(), kSquare.begin() + n), false, 150, "Short");
        EXPECT_EQ(log.count("[Short] AIPath has " + std::to_string(n) +
                            " waypoint(s); a route needs at least two"),
                  1);
    }
    engine::World w;
    engine::LogCapture log;
    makeRoute(w, kSquare, true);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace

// A route point is its position, with the waypoint values there, and the
// direction to the position 0.1 m further on, bit for bit, on open and
// looped routes, past both ends and over several laps.
TEST_F(AIPathTest, ARoutePointIsThePositionAndTheWayToTheNextTenthOfAMetre) {
    const std::vector<Mark> marks = {{{0, 0, 0}, 1, 2, 30},     {{12, 0.5f, 3}, 3, 1, 50},
                                     {{12, 0.5f, 3}, 2, 2, 40}, {{25, 1, 20}, 4, 4, 70},
                                     {{5, 0, 30}, 1, 3, 20},    {{-8, 0, 12}, 2, 1, 60}};
    for (bool looped : {true, false}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        AIPath* path = makeRoute(world, marks, looped, 150, looped ? "Loop" : "Open");
        const float length = path->Length();
        // Steps along three laps, and distances a tenth of a metre before
        // each marker, give or take a few floats, so the point ahead lands
        // on the marker itself.
        std::vector<float> dists;
        for (float d = -5.0f; d < 3 * length + 5.0f; d += 0.173f) dists.push_back(d);
        float s = 0;
        for (size_t i = 0; i <= marks.size(); ++i) {
            for (float lap : {0.0f, length}) {
                float d = s + lap - 0.1f;
                for (int u = 0; u < 4; ++u) d = std::nextafter(d, -1e9f);
                for (int u = 0; u < 9; ++u, d = std::nextafter(d, 1e9f)) dists.push_back(d);
            }
            if (i < marks.size())
                s += engine::vec::distance(marks[i].position,
                                           marks[(i + 1) % marks.size()].position);
        }
        for (const float d : dists) {
            float left, right, limit;
            const Vec3 p = path->GetRoutePosition(d, left, right, limit);
            float l2, r2, s2;
            const Vec3 ahead = path->GetRoutePosition(d + 0.1f, l2, r2, s2);
            const Vec3 step = ahead - p;
            const float m = engine::vec::magnitude(step);
            const Vec3 direction = m > 1e-5f ? step / m : engine::vec::zero;
            const AIPath::RoutePoint rp = path->GetRoutePoint(d);
            ASSERT_EQ(rp.Position, p) << "at " << d;
            ASSERT_EQ(rp.Direction, direction) << "at " << d;
            ASSERT_EQ(rp.OvertakeZoneLeft, left) << "at " << d;
            ASSERT_EQ(rp.OvertakeZoneRight, right) << "at " << d;
            ASSERT_EQ(rp.SpeedLimit, limit) << "at " << d;
        }
    }
    // No curve: every part is zero.
    AIPath* lone = makeRoute(world, {{{3, 0, 3}, 2, 2, 40}}, true, 150, "Lone");
    const AIPath::RoutePoint none = lone->GetRoutePoint(4);
    EXPECT_EQ(none.Position, engine::vec::zero);
    EXPECT_EQ(none.Direction, engine::vec::zero);
    EXPECT_EQ(none.SpeedLimit, 0.0f);
}

namespace {

// The Catmull-Rom formula worked out whole, as the route once did on every query.
Vec3 wholeCatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float i) {
    const float i2 = i * i;
    const float i3 = i2 * i;
    return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

const std::vector<Mark> kBends = {{{0, 0, 0}, 1, 2, 30},     {{12, 0.5f, 3}, 3, 1, 50},
                                  {{19, 0.2f, 9}, 2, 2, 40}, {{25, 1, 20}, 4, 4, 70},
                                  {{5, 0, 30}, 1, 3, 20},    {{-8, 0, 12}, 2, 1, 60}};

void expectSamePoint(const AIPath::RoutePoint& a, const AIPath::RoutePoint& b, float d) {
    ASSERT_EQ(a.Position, b.Position) << "at " << d;
    ASSERT_EQ(a.Direction, b.Direction) << "at " << d;
    ASSERT_EQ(a.OvertakeZoneLeft, b.OvertakeZoneLeft) << "at " << d;
    ASSERT_EQ(a.OvertakeZoneRight, b.OvertakeZoneRight) << "at " << d;
    ASSERT_EQ(a.SpeedLimit, b.SpeedLimit) << "at " << d;
}

}  // namespace

// Inside each chord the point is the formula over that chord's four
// control points, bit for bit, though the route works its terms out once.
// On a loop a distance of many laps lands where the same distance taken
// back into the first lap by the library's floor lands, to the bit, from
// just past the start through whole laps and back before it.
TEST_F(AIPathTest, ALoopsLapsWrapAsTheLibrarysFloorWrapsThem) {
    AIPath* path = makeRoute(world, kBends, true, 150, "Loop");
    const float length = path->Length();
    std::vector<float> dists = {-3 * length, -length, -0.5f, -0.0f, 0.0f,  1e-30f, length,
                                2 * length,  1e7f,    3e7f,  1e9f,  1e12f, 1e15f};
    for (float d = 0.013f; d < 40 * length; d = d * 1.37f + 0.41f) dists.push_back(d);
    for (float d : dists) {
        const float b = std::clamp(d - length * std::floor(d / length), 0.0f, length);
        ASSERT_EQ(positionAt(*path, d), positionAt(*path, b)) << d;
    }
}

TEST_F(AIPathTest, PointsAreTheWholeFormulaOverTheChordsControlPoints) {
    const size_t n = kBends.size();
    for (bool looped : {true, false}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        AIPath* path = makeRoute(world, kBends, looped, 150, looped ? "Loop" : "Open");
        float start = 0;
        const size_t chords = looped ? n : n - 1;
        for (size_t k = 0; k < chords; ++k) {
            const Vec3& p1 = kBends[k].position;
            const Vec3& p2 = kBends[(k + 1) % n].position;
            const float length = engine::vec::distance(p1, p2);
            const Vec3& p0 =
                looped ? kBends[(k + n - 1) % n].position : kBends[k == 0 ? 0 : k - 1].position;
            const Vec3& p3 =
                looped ? kBends[(k + 2) % n].position : kBends[std::min(k + 2, n - 1)].position;
            for (float share : {0.1f, 0.37f, 0.5f, 0.83f}) {
                const float d = start + share * length;
                const float i = std::clamp((d - start) / (start + length - start), 0.0f, 1.0f);
                ASSERT_EQ(positionAt(*path, d), wholeCatmullRom(p0, p1, p2, p3, i))
                    << "chord " << k << " at " << d;
            }
            start += length;
        }
    }
}

// A caller's own chord memory only saves the search: a good one, one left
// from far along the route, one that was never a chord, and one carried
// along a walk forwards, backwards and over the lap all give the point the
// search alone gives (a hint below zero never fits), as does the plain query.
TEST_F(AIPathTest, AnyChordHintGivesThePlainQuerysPoint) {
    for (bool looped : {true, false}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        AIPath* path = makeRoute(world, kBends, looped, 150, looped ? "Loop" : "Open");
        const float length = path->Length();
        std::vector<float> dists;
        for (float d = -3.0f; d < 2 * length + 3.0f; d += 0.61f) dists.push_back(d);
        for (float d = 2 * length; d > -3.0f; d -= 2.9f) dists.push_back(d);
        dists.push_back(length);
        dists.push_back(0);
        int walked = 0;
        for (const float d : dists) {
            int none = -7;
            const AIPath::RoutePoint searched = path->GetRoutePoint(d, none);
            const AIPath::RoutePoint plain = path->GetRoutePoint(d);
            expectSamePoint(plain, searched, d);
            for (int stale : {0, 1, 3, 5, 6, 7, 1000}) {
                int hint = stale;
                expectSamePoint(path->GetRoutePoint(d, hint), searched, d);
            }
            expectSamePoint(path->GetRoutePoint(d, walked), searched, d);
            // The hint left behind is good for the same query again.
            int again = walked;
            expectSamePoint(path->GetRoutePoint(d, again), searched, d);
            EXPECT_EQ(again, walked) << "at " << d;
        }
    }
}

// Markers that are not numbers leave the distances out of order; a hint
// must not pick a chord the search would not.
TEST_F(AIPathTest, ChordHintOnARouteWithMarkersThatAreNotNumbersChangesNothing) {
    std::vector<Mark> marks = kBends;
    marks[3].position = Vec3(std::nanf(""), 0, 0);
    AIPath* path = makeRoute(world, marks, false);
    for (float d = 0; d < 80; d += 1.3f) {
        int none = -7;
        const AIPath::RoutePoint plain = path->GetRoutePoint(d, none);
        for (int stale : {0, 1, 2, 3, 4}) {
            int hint = stale;
            const AIPath::RoutePoint hinted = path->GetRoutePoint(d, hint);
            // NaN never equals itself: compare the bits.
            ASSERT_EQ(std::memcmp(&hinted.Position, &plain.Position, sizeof(Vec3)), 0) << d;
            ASSERT_EQ(std::memcmp(&hinted.Direction, &plain.Direction, sizeof(Vec3)), 0) << d;
        }
    }
}

// The chords are worked out at creation; a waypoint list emptied or cut
// short afterwards leaves the curve as it was and reads no waypoint that is
// gone: the values fall to zero where a chord's end was cut off.
TEST_F(AIPathTest, AWaypointListCutShortAfterCreationKeepsTheCurveAndDropsTheValues) {
    AIPath* path = makeRoute(world, kBends, true);
    std::vector<AIPath::RoutePoint> before;
    for (float d = 0; d < path->Length(); d += 2.3f) before.push_back(path->GetRoutePoint(d));
    path->Waypoints.resize(3);
    size_t k = 0;
    for (float d = 0; d < path->Length(); d += 2.3f, ++k) {
        int hint = 0;
        const AIPath::RoutePoint p = path->GetRoutePoint(d, hint);
        ASSERT_EQ(p.Position, before[k].Position) << "at " << d;
        ASSERT_EQ(p.Direction, before[k].Direction) << "at " << d;
        // The first two chords still have both ends in the list.
        const bool kept = d < engine::vec::distance(kBends[0].position, kBends[1].position) +
                                  engine::vec::distance(kBends[1].position, kBends[2].position);
        EXPECT_EQ(p.SpeedLimit, kept ? before[k].SpeedLimit : 0.0f) << "at " << d;
        EXPECT_EQ(p.OvertakeZoneLeft, kept ? before[k].OvertakeZoneLeft : 0.0f) << "at " << d;
    }
}
