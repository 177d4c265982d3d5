#pragma once
// One authored route for computer-driven cars: waypoint markers in driving
// order, each with room to overtake on either side and a speed limit. The
// route is a Catmull-Rom curve through the markers, queried by distance
// along it; a looped route runs from the last marker back to the first.
//
// At creation the route:
//   1. drops destroyed routes of earlier scenes from the registry, becomes
//      FirstPath when no live route is left, and joins the registry;
//   2. caches the marker positions and the running chord distance to each
//      (markers moved later do not move the route);
//   3. clamps every speed limit to 0..MaxSpeedLimit.
// A query wraps (looped) or limits (open) the distance, finds the chord it
// falls on, and evaluates the spline through that chord's ends and their
// neighbours at the fraction of the chord.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "kit/ai/base_ai_config_asset.h"

#include <vector>

namespace engine {
class Reflector;
class Transform;
class World;
}  // namespace engine

namespace Torvek {

class AIPath : public engine::Component {
public:
    struct WaypointData {
        engine::Ref<engine::Transform> Point;  ///< marker; may be missing
        float OvertakeZoneLeft = 0;            ///< m, room left of the route line
        float OvertakeZoneRight = 0;           ///< m, room right of the route line
        float SpeedLimit = 0;                  ///< m/s, clamped at creation

        WaypointData() = default;
        WaypointData(engine::Transform* point, float overtakeZoneLeft, float overtakeZoneRight,
                     float speedLimit);

        /// World position of the marker; zero when it is missing.
        engine::Vec3 position() const;
        /// The marker's local position; zero when it is missing.
        engine::Vec3 localPosition() const;

        void reflect(engine::Reflector& r);
    };

    struct RoutePoint {
        engine::Vec3 Position{0, 0, 0};   ///< m, world, on the curve
        engine::Vec3 Direction{0, 0, 0};  ///< unit, or zero where the route ends
        float OvertakeZoneLeft = 0;       ///< m
        float OvertakeZoneRight = 0;      ///< m
        float SpeedLimit = 0;             ///< m/s

        RoutePoint() = default;
        RoutePoint(const engine::Vec3& position, const engine::Vec3& direction,
                   float overtakeZoneLeft, float overtakeZoneRight, float speedLimit);
    };

    bool LoopedPath = true;
    float MaxSpeedLimit = 150;  ///< m/s, upper bound of every waypoint's SpeedLimit
    engine::Ref<GameBalance::BaseAIConfigAsset> AIConfigAsset;  ///< fallback driving config
    std::vector<WaypointData> Waypoints;                        ///< in driving order

    void reflect(engine::Reflector& r) override;
    void onCreated() override;

    /// Every route created so far in the current world (World::current());
    /// destroyed ones read as absent.
    static const std::vector<engine::Ref<AIPath>>& AIPaths();
    static const std::vector<engine::Ref<AIPath>>& AIPaths(engine::World& world);
    /// The route that registered when no live route was left; null once destroyed.
    static AIPath* FirstPath();
    static AIPath* FirstPath(engine::World& world);

    /// m; includes the closing stretch on a looped route.
    float Length() const { return length_; }
    /// The last waypoint's marker; null when there is none.
    engine::Transform* GetLastPoint() const;

    /// The point `dist` metres along the route with its direction and
    /// waypoint values. Allocates nothing; not for concurrent use.
    RoutePoint GetRoutePoint(float dist);
    /// The same point, with the caller's own memory of where its last query
    /// fell (`chordHint`, updated): a caller that walks the route steadily,
    /// such as one car, then skips the search. Any value gives the same answer.
    RoutePoint GetRoutePoint(float dist, int& chordHint);
    /// Position `dist` metres along the route, with the interpolated
    /// waypoint values. A route of fewer than two waypoints has no curve:
    /// the answer is the zero vector with zero room and speed.
    engine::Vec3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                  float& speedLimit);

private:
    /// The spline over one chord, by the search's answer that picks it: the
    /// waypoints at its ends, their distances along the route and the
    /// Catmull-Rom polynomial's coefficients, worked out once at creation
    /// from the chord's four control points.
    struct Chord {
        int P1 = 0, P2 = 0;    ///< waypoint indices at the chord's start and end
        float D1 = 0, D2 = 0;  ///< m along the route where the fraction runs 0..1
        /// The coefficients C0..C3 of i⁰..i³, x y z and a zero each, so a
        /// point is worked out for all three axes at once.
        alignas(16) float C[4][4] = {};
    };
    static Chord CatmullRom(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2,
                            const engine::Vec3& p3);
    static engine::Vec3 CatmullRom(const Chord& chord, float i);
    void CachePositionsAndDistances();
    void CacheChords();
    bool HasCurve() const { return !chords_.empty(); }
    /// The curve's point `dist` metres along; fills the query scratch. Only
    /// with HasCurve(). `hint`: the chord likely found, updated to the one
    /// found (exact either way).
    engine::Vec3 CurvePoint(float dist, int& hint);
    engine::Vec3 RoutePosition(float dist, int& hint, float& overtakeZoneLeft,
                               float& overtakeZoneRight, float& speedLimit);

    int pointsCount_ = 0;
    std::vector<engine::Vec3> points_;  ///< m, world; a loop repeats the first at the end
    std::vector<float> distances_;      ///< m, chord distance from the first waypoint
    std::vector<Chord> chords_;         ///< by search answer, 0..distances_.size()
    float length_ = 0;                  ///< m

    // Scratch of the current query.
    int p1n_ = 0, p2n_ = 0;
    int lastIndex_ = 0;  ///< the chord search's answer
    float i_ = 0;
};

}  // namespace Torvek
