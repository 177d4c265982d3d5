#include "kit/vehicle/ground_detection.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/core/settings.h"
#include "kit/vehicle/i_ground_entity.h"

namespace Torvek {

const GroundConfig* GroundDetection::GetDefaultGroundConfig(engine::World* world) {
    if (GroundDetection* g = Instance()) return &g->DefaultGroundConfig;
    const auto* resources = B::ResourcesSettings();
    engine::GameObject* prefab =
        resources ? resources->DefaultGroundDetection.object.get() : nullptr;
    if (!world || !prefab) return nullptr;
    world->instantiate(*prefab);
    engine::Log::info("GroundDetection has been created");
    GroundDetection* g = Instance();
    return g ? &g->DefaultGroundConfig : nullptr;
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::GameObject* go) {
    GroundDetection* g = Instance();
    if (!g) {
        engine::Log::error("Scene without GroundDetection");
        return nullptr;
    }
    if (!go) return nullptr;
    auto it = g->GroundsDictionary.find(go);
    if (it != g->GroundsDictionary.end()) return it->second.get();
    IGroundEntity* entity = go->getComponent<IGroundEntity>();
    g->GroundsDictionary.emplace(go, engine::Ref<IGroundEntity>(entity));
    return entity;
}

void GroundDetection::reflect(engine::Reflector& r) {
    Singleton<GroundDetection>::reflect(r);
    r("DefaultGroundConfig", DefaultGroundConfig);
}

}  // namespace Torvek
