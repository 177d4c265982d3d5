/*
 * Fills two separate registries in one call: component classes under their names, then the config
 * asset types that hold the drivers' settings.
 */
#include "kit/ai/ai_components.h"

#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "kit/ai/ai_path.h"
#include "kit/ai/ai_trigger.h"
#include "kit/ai/drift_ai_config_asset.h"
#include "kit/ai/drift_ai_control.h"
#include "kit/ai/pursuit_ai_config_asset.h"
#include "kit/ai/pursuit_ai_control.h"
#include "kit/ai/race_ai_config_asset.h"
#include "kit/ai/race_ai_control.h"
#include "kit/ai/route_road_builder.h"

namespace Torvek {

void registerAiComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<AIPath>("AIPath");
    r.add<AITrigger>("AITrigger");
    r.add<BaseAIControl>("BaseAIControl");
    // The second template argument names the base class. Each base is added before the classes
    // that name it, as in BaseAIControl, PositioningAIControl, RaceAIControl; a new driver belongs
    // after its base.
    r.add<PositioningAIControl, BaseAIControl>("PositioningAIControl");
    r.add<RaceAIControl, PositioningAIControl>("RaceAIControl");
    r.add<DriftAIControl, PositioningAIControl>("DriftAIControl");
    r.add<PursuitAIControl, BaseAIControl>("PursuitAIControl");
    r.add<RouteRoadBuilder>("RouteRoadBuilder");

    using namespace GameBalance;
    // Asset types are registered without a base argument, although the later three extend
    // BaseAIConfigAsset.
    engine::Resources::registerAssetType<BaseAIConfigAsset>("BaseAIConfigAsset");
    engine::Resources::registerAssetType<RaceAIConfigAsset>("RaceAIConfigAsset");
    engine::Resources::registerAssetType<DriftAIConfigAsset>("DriftAIConfigAsset");
    engine::Resources::registerAssetType<PursuitAIConfigAsset>("PursuitAIConfigAsset");
}

}  // namespace Torvek
