/*
 * Lists the AI drivers' settings for reflection in two layers. The config structs name their
 * individual values, and the asset classes wrap those structs under one key each. A race, drift or
 * pursuit asset reflects the shared base config first and its own block second, so one asset
 * carries both.
 */
#include "engine/core/reflect.h"
#include "kit/ai/drift_ai_config_asset.h"
#include "kit/ai/pursuit_ai_config_asset.h"
#include "kit/ai/race_ai_config_asset.h"

namespace Torvek {

void BaseAIConfig::reflect(engine::Reflector& r) {
    // Each key is a string separate from the member it is paired with, so renaming a member leaves
    // the key, odd spelling included, as it was.
    r("MaxSpeed", MaxSpeed);
    r("MinSpeed", MinSpeed);
    r("SetSteerAngleMultiplayer", SetSteerAngleMultiplayer);
    r("OffsetToTargetPoint", OffsetToTargetPoint);
    r("SpeedFactorToTargetPoint", SpeedFactorToTargetPoint);
    r("OffsetTurnPrediction", OffsetTurnPrediction);
    r("SpeedFactorToTurnPrediction", SpeedFactorToTurnPrediction);
    r("LookAngleSppedFactor", LookAngleSppedFactor);
    r("ReverceWaitTime", ReverceWaitTime);
    r("ReverceTime", ReverceTime);
    r("BetweenReverceTimeForReset", BetweenReverceTimeForReset);
}

// Lists the race values alone; the shared ones reach a race asset through
// BaseAIConfigAsset::reflect.
void RaceAIConfig::reflect(engine::Reflector& r) {
    r("Aggressiveness", Aggressiveness);
    r("ObstacleHitDistance", ObstacleHitDistance);
    r("HitPointHeight", HitPointHeight);
    r("ObstacleHitMask", ObstacleHitMask);
    r("ChangeHorizontalOffsetSpeed", ChangeHorizontalOffsetSpeed);
    r("OffsetForMainHitPoints", OffsetForMainHitPoints);
    r("OffsetForMainHitDirections", OffsetForMainHitDirections);
    r("OffsetForAdditionalHitPoints", OffsetForAdditionalHitPoints);
    r("MainHitDellayTime", MainHitDellayTime);
    r("AdditionalHitDellayTime", AdditionalHitDellayTime);
}

void DriftAIConfig::reflect(engine::Reflector& r) {
    r("ObstacleHitDistance", ObstacleHitDistance);
    r("HitPointHeight", HitPointHeight);
    r("ObstacleHitMask", ObstacleHitMask);
    r("HitDellayTime", HitDellayTime);
}

// Some keys, such as HitPointHeight, also occur in the race and drift configs, but each asset
// wraps its config in a block with its own key.
void PursuitAIConfig::reflect(engine::Reflector& r) {
    r("ObstacleHitMask", ObstacleHitMask);
    r("HitPointHeight", HitPointHeight);
    r("VisibilityArea", VisibilityArea);
    r("VisibilityAreaIgnoreObstacle", VisibilityAreaIgnoreObstacle);
    r("HitDellayTime", HitDellayTime);
}

}  // namespace Torvek

namespace Torvek::GameBalance {

void BaseAIConfigAsset::reflect(engine::Reflector& r) {
    r("AIConfig", AIConfig);
}

void RaceAIConfigAsset::reflect(engine::Reflector& r) {
    // Without this call the shared AIConfig block would drop out of the asset's reflection.
    BaseAIConfigAsset::reflect(r);
    r("RaceAIConfig", RaceAIConfig);
}

void DriftAIConfigAsset::reflect(engine::Reflector& r) {
    BaseAIConfigAsset::reflect(r);
    r("DriftAIConfig", DriftAIConfig);
}

void PursuitAIConfigAsset::reflect(engine::Reflector& r) {
    BaseAIConfigAsset::reflect(r);
    r("PursuitAIConfig", PursuitAIConfig);
}

}  // namespace Torvek::GameBalance
