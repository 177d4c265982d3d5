#pragma once
// A field of race-AI cars on a circuit scene: loads the scene, puts K cars
// of mixed templates on its grid slots ("Grid0", "Grid1", ...) bound to the
// scene's looped route, and reads back laps, resets, reversals and a hash
// of the final state.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}
namespace Torvek {
class AIPath;
class RaceAIControl;
}  // namespace Torvek

namespace bench {

struct CarReach;

struct RaceField {
    /// The car templates the field is made of, in grid order (car i is
    /// kTemplates[i % 3]).
    static const std::vector<std::string>& Templates();

    std::vector<Torvek::RaceAIControl*> drivers;
    std::vector<size_t> templateOf;  ///< index into Templates() per car
    /// Per car: contacts begun with something that has no body (the
    /// barriers), and seconds with the car's centre beyond the road's edge.
    std::vector<int> barrierHits;
    std::vector<double> offRoadSeconds;
    float roadHalfWidth = 0;  ///< m, from the route's road builder; 0 when it has none
    Torvek::AIPath* route = nullptr;

    /// False with a reason when the scene, a template or the grid is missing.
    bool build(engine::World& world, const std::string& scene, int cars, std::string& error);
    int laps(size_t car) const;
    /// Adds `dt` s to the off-road time of every car now off the asphalt.
    void sampleOffRoad(double dt);
    /// Seconds a car holding every speed limit of the route would take over
    /// the stretch `car` has driven so far.
    /// `topSpeed` (m/s) caps every limit when given.
    double limitTime(size_t car, float topSpeed = 0) const;
    /// Seconds the fastest run the limits leave to a car that can do `reach`
    /// would take over the same stretch, from a standing start: flat out
    /// wherever the limit is above its speed, never faster than a limit.
    double reachTime(size_t car, const CarReach& reach) const;
    /// FNV-1a over every car's position, rotation and velocity bits.
    uint64_t hash() const;
};

}  // namespace bench
