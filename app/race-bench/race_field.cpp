/*
 * Puts race-AI cars on the grid of a circuit scene and measures how they drive. build has to
 * succeed first: it finds the route and fills the driver list and the per-car counters, which the
 * other methods index by car number without a bounds check. While the world runs, barrier contacts
 * arrive through the collision handlers and sampleOffRoad adds up time. The remaining methods only
 * read the drivers' present state, so they can be called at any point after build.
 */
#include "race_field.h"

#include "car_reach.h"

#include "common/game_setup.h"
#include "engine/core/content.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_path.h"
#include "kit/ai/race_ai_config_asset.h"
#include "kit/ai/race_ai_control.h"
#include "kit/ai/route_road_builder.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bench {

namespace {
// Three characters of car and two temperaments, so the field is mixed.
const char* const kConfigs[] = {"ai/RaceAI_Balanced", "ai/RaceAI_Aggressive"};

// Feeds the float's four bytes into the hash, lowest byte first. Shifting instead of reading
// memory keeps the order the same on any byte order. It works on bits, so 0.0 and -0.0 hash
// differently.
void mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}
}  // namespace

const std::vector<std::string>& RaceField::Templates() {
    static const std::vector<std::string> kTemplates = {"cars/Hatchback", "cars/SportsCar",
                                                        "cars/Pickup"};
    return kTemplates;
}

bool RaceField::build(engine::World& world, const std::string& scene, int cars,
                      std::string& error) {
    const auto file = app::defaultContentDir() / "scenes" / (scene + ".scene.json");
    if (!engine::content::loadScene(world, file, error)) return false;
    // The first looped path found wins; open paths are passed over because laps needs a closed
    // length.
    for (Torvek::AIPath* p : world.findObjectsOfType<Torvek::AIPath>())
        if (p->LoopedPath) {
            route = p;
            break;
        }
    if (!route) {
        error = scene + ": no looped route";
        return false;
    }
    // The road builder is optional. Without one the half width stays 0 and sampleOffRoad counts
    // nothing.
    if (auto* road = route->gameObject().getComponent<Torvek::RouteRoadBuilder>())
        roadHalfWidth = road->RoadWidth / 2;
    // Sized first: each car's handler keeps a pointer to its own counter.
    barrierHits.assign(static_cast<size_t>(cars), 0);
    offRoadSeconds.assign(static_cast<size_t>(cars), 0.0);
    for (int i = 0; i < cars; ++i) {
        engine::GameObject* slot = world.find("Grid" + std::to_string(i));
        if (!slot) {
            error = scene + ": no grid slot \"Grid" + std::to_string(i) + "\"";
            return false;
        }
        std::string why;
        // Templates repeat every three cars: car 4 gets 4 % 3 = 1, the sports car.
        const size_t kind = static_cast<size_t>(i) % Templates().size();
        const std::string& name = Templates()[kind];
        engine::GameObject* root = engine::Resources::loadTemplate(name, why);
        if (!root) {
            error = name;
            error.append(": ").append(why);
            return false;
        }
        engine::GameObject* car =
            world.instantiate(*root, slot->transform().position(), slot->transform().rotation());
        car->setName("Car_" + std::to_string(i));
        auto* ai = car->addComponent<Torvek::RaceAIControl>();
        ai->AIPath.reset(route);
        // The temperament changes every three cars, not every car: cars 0 to 2 are balanced, 3 to
        // 5 aggressive, 6 balanced again. Six cars therefore pair each template with both configs.
        ai->AIConfigAsset.reset(
            engine::Resources::load<Torvek::GameBalance::RaceAIConfigAsset>(kConfigs[(i / 3) % 2]));
        drivers.push_back(ai);
        templateOf.push_back(kind);
        // The handler holds the address of one element, so barrierHits must not be resized while
        // the cars can still collide.
        if (auto* controller = car->getComponent<Torvek::CarController>())
            controller->CollisionAction.subscribe(
                [hits = &barrierHits[static_cast<size_t>(i)]](Torvek::VehicleController*,
                                                              const engine::Collision& c) {
                    if (!c.rigidBody) ++*hits;
                });
    }
    return true;
}

int RaceField::laps(size_t car) const {
    const Torvek::RaceAIControl* d = drivers[car];
    if (!route || route->Length() <= 0) return 0;
    // Rounds down, not towards zero. With a length of 800 m, 2400 m past the start gives 3 laps,
    // while 50 m behind it gives -1.
    return static_cast<int>(
        std::floor((d->ProgressDistance() - d->StartDistance()) / route->Length()));
}

void RaceField::sampleOffRoad(double dt) {
    if (roadHalfWidth <= 0) return;
    for (size_t i = 0; i < drivers.size(); ++i) {
        engine::Vec3 d = drivers[i]->transform().position() - drivers[i]->ProgressPoint().Position;
        // Height is dropped, so a car in the air above the road still counts as on it.
        d.y = 0;
        if (engine::vec::magnitude(d) > roadHalfWidth) offRoadSeconds[i] += dt;
    }
}

uint64_t RaceField::hash() const {
    uint64_t h = 1469598103934665603ull;
    for (const Torvek::RaceAIControl* d : drivers) {
        const engine::Transform& t = d->transform();
        const engine::Vec3 p = t.position();
        const engine::Quat q = t.rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(h, v);
        if (const auto* rb = d->gameObject().getComponent<engine::RigidBody>()) {
            const engine::Vec3 v = rb->velocity();
            for (float c : {v.x, v.y, v.z}) mix(h, c);
        }
    }
    return h;
}

// Sums distance over limit in 1 m steps, the last one cut to what is left: 2.5 m at 10 m/s gives
// 0.1 + 0.1 + 0.05 = 0.25 s. Steps with a limit of 0.1 m/s or less add no time.
double RaceField::limitTime(size_t car, float topSpeed) const {
    const Torvek::RaceAIControl& d = *drivers[car];
    constexpr float kStepM = 1.0f;
    double seconds = 0;
    for (float s = d.StartDistance(); s < d.ProgressDistance(); s += kStepM) {
        float limit = route->GetRoutePoint(s).SpeedLimit;
        if (topSpeed > 0) limit = std::min(limit, topSpeed);
        if (limit > 0.1f) seconds += std::min(kStepM, d.ProgressDistance() - s) / limit;
    }
    return seconds;
}

// Carries the speed v from step to step. From rest with 8 m/s² over 1 m, flatOut is sqrt(0 + 2 * 8
// * 1) = 4 m/s; under a higher limit the step costs 2 / (0.1 + 4), about 0.49 s. Only acceleration
// is bounded: a lower limit is met within a single step, with no braking distance.
double RaceField::reachTime(size_t car, const CarReach& reach) const {
    const Torvek::RaceAIControl& d = *drivers[car];
    constexpr float kStepM = 1.0f;
    constexpr float kMinSpeed = 0.1f;  // m/s, so a limit of 0 cannot stall the sum
    double seconds = 0;
    float v = 0;
    for (float s = d.StartDistance(); s < d.ProgressDistance(); s += kStepM) {
        const float ds = std::min(kStepM, d.ProgressDistance() - s);
        // Read at the end of the step, because next is the speed the car has there.
        const float limit = std::min(route->GetRoutePoint(s + ds).SpeedLimit, reach.topSpeed);
        const float flatOut = std::sqrt(v * v + 2 * reach.accelerationAt(v) * ds);
        const float next = std::max(std::min(flatOut, limit), kMinSpeed);
        seconds += 2 * ds / (std::max(v, kMinSpeed) + next);
        v = next;
    }
    return seconds;
}

}  // namespace bench
