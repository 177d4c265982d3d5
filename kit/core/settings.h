#pragma once
// Project-wide kit settings: one root data asset named "Settings" that points
// at the game and resources settings. B hands them out, loading on first use.

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

#include <span>
#include <vector>

namespace engine {
class World;
}

namespace Torvek {
class VehicleController;
class PlayerController;
class GroundDetection;
}  // namespace Torvek

namespace Torvek::GameBalance {

enum class MeasurementSystem { KM = 0, Mile = 1 };

inline constexpr engine::EnumEntry<MeasurementSystem> kMeasurementSystemNames[] = {
    {MeasurementSystem::KM, "KM"}, {MeasurementSystem::Mile, "Mile"}};
inline auto enumEntries(MeasurementSystem) {
    return std::span(kMeasurementSystemNames);
}

class GameSettings : public engine::Asset {
public:
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
    /// Vehicle templates the game controller may spawn when a level places none.
    std::vector<engine::PrefabRef<VehicleController>> AvailableVehicles;

    void reflect(engine::Reflector& r) override;
};

class ResourcesSettings : public engine::Asset {
public:
    engine::PrefabRef<PlayerController> PlayerControllerPrefab;
    engine::PrefabRef<PlayerController> PlayerControllerPrefab_ForMobile;
    engine::PrefabRef<GroundDetection> DefaultGroundDetection;

    void reflect(engine::Reflector& r) override;
};

class Settings : public engine::Asset {
public:
    engine::Ref<GameBalance::GameSettings> GameSettings;
    engine::Ref<GameBalance::ResourcesSettings> ResourcesSettings;

    void reflect(engine::Reflector& r) override;
};

/// Registers the settings asset types with the resource loader.
void registerSettingsAssets();

}  // namespace Torvek::GameBalance

namespace Torvek {

/// Speed for display: km/h for KM, mph for any other value.
float SpeedInUnits(float metersPerSecond, GameBalance::MeasurementSystem system);

class B {
public:
    /// The current world's (World::current()) cached root asset; loaded
    /// again whenever the cache is empty or its object was destroyed. Null
    /// while the asset is missing.
    static GameBalance::Settings* Settings();
    static GameBalance::Settings* Settings(engine::World& world);
    static GameBalance::GameSettings* GameSettings();
    static GameBalance::ResourcesSettings* ResourcesSettings();
};

}  // namespace Torvek
