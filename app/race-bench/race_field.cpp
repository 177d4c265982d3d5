#include "race_field.h"

#include "common/game_setup.h"
#include "engine/core/content.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_path.h"
#include "kit/ai/race_ai_config_asset.h"
#include "kit/ai/race_ai_control.h"

#include <cmath>
#include <cstring>

namespace bench {

namespace {
// Three characters of car and two temperaments, so the field is mixed.
const char* const kTemplates[] = {"cars/Hatchback", "cars/SportsCar", "cars/Pickup"};
const char* const kConfigs[] = {"ai/RaceAI_Balanced", "ai/RaceAI_Aggressive"};

void mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}
}  // namespace

bool RaceField::build(engine::World& world, const std::string& scene, int cars,
                      std::string& error) {
    const auto file = app::defaultContentDir() / "scenes" / (scene + ".scene.json");
    if (!engine::content::loadScene(world, file, error)) return false;
    for (Torvek::AIPath* p : world.findObjectsOfType<Torvek::AIPath>())
        if (p->LoopedPath) {
            route = p;
            break;
        }
    if (!route) {
        error = scene + ": no looped route";
        return false;
    }
    for (int i = 0; i < cars; ++i) {
        engine::GameObject* slot = world.find("Grid" + std::to_string(i));
        if (!slot) {
            error = scene + ": no grid slot \"Grid" + std::to_string(i) + "\"";
            return false;
        }
        std::string why;
        const char* name = kTemplates[i % 3];
        engine::GameObject* root = engine::Resources::loadTemplate(name, why);
        if (!root) {
            error = std::string(name) + ": " + why;
            return false;
        }
        engine::GameObject* car =
            world.instantiate(*root, slot->transform().position(), slot->transform().rotation());
        car->setName("Car_" + std::to_string(i));
        auto* ai = car->addComponent<Torvek::RaceAIControl>();
        ai->AIPath.reset(route);
        ai->AIConfigAsset.reset(
            engine::Resources::load<Torvek::GameBalance::RaceAIConfigAsset>(kConfigs[(i / 3) % 2]));
        drivers.push_back(ai);
    }
    return true;
}

int RaceField::laps(size_t car) const {
    const Torvek::RaceAIControl* d = drivers[car];
    if (!route || route->Length() <= 0) return 0;
    return static_cast<int>(
        std::floor((d->ProgressDistance() - d->StartDistance()) / route->Length()));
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

double RaceField::limitTime(size_t car) const {
    const Torvek::RaceAIControl& d = *drivers[car];
    constexpr float kStepM = 1.0f;
    double seconds = 0;
    for (float s = d.StartDistance(); s < d.ProgressDistance(); s += kStepM) {
        const float limit = route->GetRoutePoint(s).SpeedLimit;
        if (limit > 0.1f) seconds += std::min(kStepM, d.ProgressDistance() - s) / limit;
    }
    return seconds;
}

}  // namespace bench
