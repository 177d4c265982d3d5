#include "kit/ai/ai_path.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/float_lanes.h"
#include "kit/core/extensions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Torvek {

using engine::Vec3;

namespace {

// One world's routes, in creation order.
struct RouteRegistry {
    std::vector<engine::Ref<AIPath>> paths;
    engine::Ref<AIPath> first;
};

const std::vector<engine::Ref<AIPath>> kNoPaths;

// std::floor of the laps a distance makes. Above 0 and below 2^23 cutting
// the fraction off gives the same value, which costs a few instructions
// where the library's floor costs a dozen without SSE4.1's rounding.
[[gnu::always_inline]] inline float FloorOfLaps(float laps) {
    if (laps > 0 && laps < 8388608.0f) return static_cast<float>(static_cast<int32_t>(laps));
    return std::floor(laps);
}

}  // namespace

const std::vector<engine::Ref<AIPath>>& AIPath::AIPaths() {
    engine::World* w = engine::World::current();
    return w ? AIPaths(*w) : kNoPaths;
}

const std::vector<engine::Ref<AIPath>>& AIPath::AIPaths(engine::World& world) {
    return world.service<RouteRegistry>().paths;
}

AIPath* AIPath::FirstPath() {
    engine::World* w = engine::World::current();
    return w ? FirstPath(*w) : nullptr;
}

AIPath* AIPath::FirstPath(engine::World& world) {
    return world.service<RouteRegistry>().first.get();
}

AIPath::WaypointData::WaypointData(engine::Transform* point, float overtakeZoneLeft,
                                   float overtakeZoneRight, float speedLimit)
    : Point(point),
      OvertakeZoneLeft(overtakeZoneLeft),
      OvertakeZoneRight(overtakeZoneRight),
      SpeedLimit(speedLimit) {}

Vec3 AIPath::WaypointData::position() const {
    engine::Transform* t = Point.get();
    return t ? t->position() : engine::vec::zero;
}

Vec3 AIPath::WaypointData::localPosition() const {
    engine::Transform* t = Point.get();
    return t ? t->localPosition() : engine::vec::zero;
}

void AIPath::WaypointData::reflect(engine::Reflector& r) {
    r("Point", Point);
    r("OvertakeZoneLeft", OvertakeZoneLeft);
    r("OvertakeZoneRight", OvertakeZoneRight);
    r("SpeedLimit", SpeedLimit);
}

AIPath::RoutePoint::RoutePoint(const Vec3& position, const Vec3& direction, float overtakeZoneLeft,
                               float overtakeZoneRight, float speedLimit)
    : Position(position),
      Direction(direction),
      OvertakeZoneLeft(overtakeZoneLeft),
      OvertakeZoneRight(overtakeZoneRight),
      SpeedLimit(speedLimit) {}

void AIPath::reflect(engine::Reflector& r) {
    r("LoopedPath", LoopedPath);
    r("MaxSpeedLimit", MaxSpeedLimit);
    r("AIConfigAsset", AIConfigAsset);
    r("Waypoints", Waypoints);
}

void AIPath::onCreated() {
    // Routes of an earlier scene were destroyed with it but never left the
    // list; purge them first so this scene's first route becomes FirstPath.
    if (engine::World* w = world()) {
        RouteRegistry& routes = w->service<RouteRegistry>();
        std::erase_if(routes.paths, [](const engine::Ref<AIPath>& p) { return !p; });
        if (routes.paths.empty()) routes.first.reset(this);
        routes.paths.emplace_back(this);
    }

    if (Waypoints.size() > 1)
        CachePositionsAndDistances();
    else
        engine::Log::error(
            "[{0}] AIPath has {1} waypoint(s); a route needs at least two, so the "
            "cars on it stay parked",
            gameObject().name(), Waypoints.size());
    pointsCount_ = static_cast<int>(Waypoints.size());
    CacheChords();
    for (WaypointData& w : Waypoints)
        w.SpeedLimit = MathExtentions::Clamp(w.SpeedLimit, 0, MaxSpeedLimit);
}

engine::Transform* AIPath::GetLastPoint() const {
    return Waypoints.empty() ? nullptr : Waypoints.back().Point.get();
}

void AIPath::CachePositionsAndDistances() {
    const size_t n = Waypoints.size();
    points_.clear();
    distances_.clear();
    points_.reserve(n + 1);
    distances_.reserve(n + 1);
    float s = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 here = Waypoints[i].position();
        points_.push_back(here);
        distances_.push_back(s);
        s += engine::vec::distance(here, Waypoints[(i + 1) % n].position());
    }
    if (LoopedPath) {
        distances_.push_back(s);
        points_.push_back(Waypoints[0].position());
    }
    length_ = distances_.back();
}

void AIPath::CacheChords() {
    chords_.clear();
    if (points_.empty() || pointsCount_ < 2) return;
    // Every answer the chord search can give, from 0 (before the start of
    // an open route) to one past the last entry, picks its control points
    // by these rules alone.
    const int n = pointsCount_;
    const int entries = static_cast<int>(distances_.size());
    chords_.reserve(static_cast<size_t>(entries) + 1);
    for (int index = 0; index <= entries; ++index) {
        const int p1n = (index + n - 1) % n;
        const int p2n = index % n;
        int p0n, p3n;
        if (LoopedPath) {
            p3n = (index + 1) % n;
            p0n = (index + n - 2) % n;
        } else {
            // At the ends of an open route the end point stands in for the
            // missing neighbour.
            p0n = std::max(index - 2, 0) % n;
            p3n = std::min(index + 1, static_cast<int>(points_.size()) - 1);
        }
        Chord chord = CatmullRom(points_[p0n], points_[p1n], points_[p2n], points_[p3n]);
        chord.P1 = p1n;
        chord.P2 = p2n;
        chord.D1 = distances_[p1n];
        chord.D2 = distances_[index % entries];
        chords_.push_back(chord);
    }
}

Vec3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                              float& speedLimit) {
    return RoutePosition(dist, lastIndex_, overtakeZoneLeft, overtakeZoneRight, speedLimit);
}

// The query's steps below are put inline in the public calls: each car asks
// for a few route points every physics step, and the calls cost as much as
// the arithmetic.
[[gnu::always_inline]] inline Vec3 AIPath::RoutePosition(float dist, int& hint,
                                                         float& overtakeZoneLeft,
                                                         float& overtakeZoneRight,
                                                         float& speedLimit) {
    if (!HasCurve()) {
        // No curve without two waypoints; a defined answer instead of a fault.
        overtakeZoneLeft = overtakeZoneRight = speedLimit = 0;
        return engine::vec::zero;
    }
    const Vec3 position = CurvePoint(dist, hint);

    // The list is public; guard against it having shrunk since creation.
    const int authored = static_cast<int>(Waypoints.size());
    if (p1n_ < authored && p2n_ < authored) {
        const WaypointData& w1 = Waypoints[p1n_];
        const WaypointData& w2 = Waypoints[p2n_];
        // The fraction is in 0..1 (or not a number) already, which the
        // clamping lerp would leave as it is.
        overtakeZoneLeft =
            engine::mathf::lerpUnclamped(w1.OvertakeZoneLeft, w2.OvertakeZoneLeft, i_);
        overtakeZoneRight =
            engine::mathf::lerpUnclamped(w1.OvertakeZoneRight, w2.OvertakeZoneRight, i_);
        speedLimit = engine::mathf::lerpUnclamped(w1.SpeedLimit, w2.SpeedLimit, i_);
    } else {
        overtakeZoneLeft = overtakeZoneRight = speedLimit = 0;
    }
    return position;
}

[[gnu::always_inline]] inline Vec3 AIPath::CurvePoint(float dist, int& hint) {
    float b;
    if (LoopedPath) {
        b = length_ > 0 ? dist - length_ * FloorOfLaps(dist / length_) : 0.0f;
        b = std::clamp(b, 0.0f, length_);
    } else {
        b = std::min(dist, length_);
    }
    // A NaN or infinite distance (inf − inf) would poison every index below.
    if (std::isnan(b)) b = 0;

    // First entry strictly greater than b. Entry j is it exactly when the
    // one before is at most b and j is above b, the list never decreasing:
    // the hinted chord, or the next one, is checked first (a caller's
    // queries move along the route a little at a time). Otherwise the
    // binary search, which finds the same entry as a scan. Markers that are
    // not numbers leave the list out of order: the search alone then, so
    // the answer stays what it was.
    // A chord's two distances are the entries before and at its answer,
    // for every answer but the first and the last, so the check reads the
    // chord it then uses.
    const bool ordered = std::isfinite(length_);
    const int entries = static_cast<int>(chords_.size()) - 1;
    const auto fits = [&](int j) {
        return j > 0 && j < entries && chords_[j].D1 <= b && b < chords_[j].D2;
    };
    int index;
    if (ordered && fits(hint))
        index = hint;
    else if (ordered && fits(hint + 1))
        index = hint + 1;
    else
        index = static_cast<int>(std::upper_bound(distances_.begin(), distances_.end(), b) -
                                 distances_.begin());
    hint = index;

    const Chord& chord = chords_[index];
    p1n_ = chord.P1;
    p2n_ = chord.P2;

    const float d1 = chord.D1;
    const float d2 = chord.D2;
    i_ = d1 == d2 ? 0.0f : std::clamp((b - d1) / (d2 - d1), 0.0f, 1.0f);
    return CatmullRom(chord, i_);
}

AIPath::RoutePoint AIPath::GetRoutePoint(float dist) {
    return GetRoutePoint(dist, lastIndex_);
}

AIPath::RoutePoint AIPath::GetRoutePoint(float dist, int& chordHint) {
    float left, right, limit;
    const Vec3 p = RoutePosition(dist, chordHint, left, right, limit);
    // The direction needs only the curve a little further on, nearly
    // always on the same chord.
    int near = chordHint;
    const Vec3 q = HasCurve() ? CurvePoint(dist + 0.1f, near) : engine::vec::zero;
    const Vec3 d = q - p;
    const float m = engine::vec::magnitude(d);
    const Vec3 direction = m > 1e-5f ? d / m : engine::vec::zero;
    return RoutePoint(p, direction, left, right, limit);
}

AIPath::Chord AIPath::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    Chord c;
    const Vec3 coefficients[4] = {2.0f * p1, p2 - p0, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3,
                                  -p0 + 3.0f * p1 - 3.0f * p2 + p3};
    for (int k = 0; k < 4; ++k)
        for (int axis = 0; axis < 3; ++axis) c.C[k][axis] = coefficients[k][axis];
    return c;
}

[[gnu::always_inline]] inline Vec3 AIPath::CatmullRom(const Chord& chord, float i) {
    // The terms summed in the order of the formula
    // 0.5 (2 p1 + (p2 − p0) i + (2 p0 − 5 p1 + 4 p2 − p3) i² + (−p0 + 3 p1 − 3 p2 + p3) i³),
    // so a point reads the same to the last bit as when worked out whole;
    // the three axes side by side in lanes, each lane as its own sum.
    const float i2 = i * i;
    const float i3 = i2 * i;
    using engine::lanes::F4;
    const auto row = [&chord](int k) {
        F4 v;
        std::memcpy(&v, chord.C[k], sizeof v);
        return v;
    };
    const F4 p = 0.5f * (row(0) + row(1) * i + row(2) * i2 + row(3) * i3);
    return Vec3(p[0], p[1], p[2]);
}

}  // namespace Torvek
