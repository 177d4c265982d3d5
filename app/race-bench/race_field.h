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

struct RaceField {
    std::vector<Torvek::RaceAIControl*> drivers;
    Torvek::AIPath* route = nullptr;

    /// False with a reason when the scene, a template or the grid is missing.
    bool build(engine::World& world, const std::string& scene, int cars, std::string& error);
    int laps(size_t car) const;
    /// Seconds a car holding every speed limit of the route would take over
    /// the stretch `car` has driven so far.
    double limitTime(size_t car) const;
    /// FNV-1a over every car's position, rotation and velocity bits.
    uint64_t hash() const;
};

}  // namespace bench
