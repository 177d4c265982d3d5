/*
 * Loads the root settings asset on demand and hands out the game and resources settings it links
 * to. Each world keeps its own cached reference as a service, and the getters without a world
 * argument go through the current world. A missing asset comes back as null, so callers have to
 * check.
 */
#include "kit/core/settings.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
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

// 10 m/s reads as 36 in km/h and about 22.4 in mph.
float SpeedInUnits(float metersPerSecond, GameBalance::MeasurementSystem system) {
    return metersPerSecond *
           (system == GameBalance::MeasurementSystem::KM ? C::KPHMult : C::MPHMult);
}

namespace {

struct SettingsCache {
    engine::Ref<GameBalance::Settings> settings;
    bool reportedMissing = false;
};

// An asset of another type fails the cast and counts as missing. A failure is not cached, so an
// asset that turns up later is still found.
GameBalance::Settings* loadSettings(SettingsCache& cache) {
    if (!cache.settings) {
        std::string why;
        auto* loaded =
            dynamic_cast<GameBalance::Settings*>(engine::Resources::loadAsset("Settings", why));
        if (!loaded) {
            // Retried on every read; said once so a per-step reader does not flood the log.
            if (!cache.reportedMissing) engine::Log::error("[B] Settings asset missing: {0}", why);
            cache.reportedMissing = true;
            return nullptr;
        }
        cache.settings.reset(loaded);
    }
    return cache.settings.get();
}

}  // namespace

GameBalance::Settings* B::Settings() {
    if (engine::World* w = engine::World::current()) return Settings(*w);
    // Outside any world nothing is cached; the resources keep the asset.
    SettingsCache once;
    // This cache lasts for one call, so its flag could not hold back repeats; setting it
    // beforehand keeps a missing asset silent here.
    once.reportedMissing = true;
    return loadSettings(once);
}

GameBalance::Settings* B::Settings(engine::World& world) {
    return loadSettings(world.service<SettingsCache>());
}

GameBalance::GameSettings* B::GameSettings() {
    auto* s = Settings();
    // Null both when the root asset is missing and when its link is empty.
    return s ? s->GameSettings.get() : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
    auto* s = Settings();
    return s ? s->ResourcesSettings.get() : nullptr;
}

}  // namespace Torvek
