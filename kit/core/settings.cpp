#include "kit/core/settings.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "kit/core/kit_types.h"

namespace Torvek::GameBalance {

void GameSettings::reflect(engine::Reflector& r) {
    r("EnumMeasurementSystem", EnumMeasurementSystem);
    r("AvailableVehicles", AvailableVehicles);
}

void ResourcesSettings::reflect(engine::Reflector& r) {
    r("PlayerControllerPrefab", PlayerControllerPrefab);
    r("PlayerControllerPrefab_ForMobile", PlayerControllerPrefab_ForMobile);
    r("DefaultGroundDetection", DefaultGroundDetection);
}

void Settings::reflect(engine::Reflector& r) {
    r("GameSettings", GameSettings);
    r("ResourcesSettings", ResourcesSettings);
}

void registerSettingsAssets() {
    engine::Resources::registerAssetType<Settings>("Settings");
    engine::Resources::registerAssetType<GameSettings>("GameSettings");
    engine::Resources::registerAssetType<ResourcesSettings>("ResourcesSettings");
}

}  // namespace Torvek::GameBalance

namespace Torvek {

float SpeedInUnits(float metersPerSecond, GameBalance::MeasurementSystem system) {
    return metersPerSecond *
           (system == GameBalance::MeasurementSystem::KM ? C::KPHMult : C::MPHMult);
}

GameBalance::Settings* B::Settings() {
    if (!_Settings) {
        std::string why;
        auto* loaded =
            dynamic_cast<GameBalance::Settings*>(engine::Resources::loadAsset("Settings", why));
        if (!loaded) {
            // Retried on every read; said once so a per-step reader does not flood the log.
            static bool reported = false;
            if (!reported) engine::Log::error("[B] Settings asset missing: {0}", why);
            reported = true;
            return nullptr;
        }
        _Settings.reset(loaded);
    }
    return _Settings.get();
}

GameBalance::GameSettings* B::GameSettings() {
    auto* s = Settings();
    return s ? s->GameSettings.get() : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
    auto* s = Settings();
    return s ? s->ResourcesSettings.get() : nullptr;
}

}  // namespace Torvek
