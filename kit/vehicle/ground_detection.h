#pragma once
// The scene's map from touched objects to their ground entity, with a cache,
// and the default surface for everything without one.

#include "kit/core/singleton.h"
#include "kit/vehicle/ground_config.h"

#include <unordered_map>

namespace Torvek {

class IGroundEntity;

class GroundDetection : public Singleton<GroundDetection> {
public:
    GroundConfig DefaultGroundConfig;

    /// Spawns the settings' template into `world` when it has no instance
    /// yet; null when none can be had.
    static const GroundConfig* GetDefaultGroundConfig(engine::World* world);
    /// The object's ground entity, searched once per object; null without one.
    static IGroundEntity* GetGroundEntity(engine::GameObject* go);

    void reflect(engine::Reflector& r) override;

private:
    std::unordered_map<const engine::GameObject*, engine::Ref<IGroundEntity>> GroundsDictionary;
};

}  // namespace Torvek
