/*
 * Checks that the settings accessors load their assets from JSON, keep them, and load them again
 * once they are unloaded or a missing file appears. The fixture writes a small set of asset files
 * into a temporary directory and makes it the content root; the tests then rewrite or remove files
 * and read through the accessors again. Speed conversion is tested without the fixture.
 */
#include "kit/core/settings.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Torvek;
using GameBalance::MeasurementSystem;

namespace {

class SettingsAsset : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        GameBalance::registerSettingsAssets();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("vandrel_settings_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("Settings.asset.json",
              R"({"type": "Settings", "fields": {"GameSettings": {"asset": "GameSettings"},
                  "ResourcesSettings": {"asset": "ResourcesSettings"}}})");
        write("GameSettings.asset.json",
              R"({"type": "GameSettings", "fields": {"EnumMeasurementSystem": "Mile"}})");
        write("ResourcesSettings.asset.json", R"({"type": "ResourcesSettings"})");
        // Set after the files are written, because setting the root is what reads the file index.
        engine::Resources::setContentRoot(dir);
    }
    void TearDown() override {
        engine::Resources::setContentRoot({});
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // later load.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

TEST_F(SettingsAsset, LoadedOnceThenCached) {
    GameBalance::Settings* first = B::Settings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(B::Settings(), first);
    ASSERT_NE(B::GameSettings(), nullptr);
    EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::Mile);
    EXPECT_NE(B::ResourcesSettings(), nullptr);
}

TEST_F(SettingsAsset, ReloadedAfterItsObjectWasDestroyed) {
    GameBalance::Settings* first = B::Settings();
    ASSERT_NE(first, nullptr);
    write("GameSettings.asset.json",
          R"({"type": "GameSettings", "fields": {"EnumMeasurementSystem": "KM"}})");
    engine::Resources::unload("Settings");
    // Both assets are unloaded, since the changed unit is in GameSettings and not in Settings
    // itself.
    engine::Resources::unload("GameSettings");
    GameBalance::Settings* again = B::Settings();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);
}

TEST_F(SettingsAsset, MissingAssetIsRetriedOnEveryRead) {
    engine::Resources::unload("Settings");
    fs::remove(dir / "Settings.asset.json");
    engine::Resources::setContentRoot(dir);
    EXPECT_EQ(B::Settings(), nullptr);
    // GameSettings.asset.json is still on disk, but the accessor goes through Settings and so
    // gives null without it.
    EXPECT_EQ(B::GameSettings(), nullptr);
    write("Settings.asset.json", R"({"type": "Settings"})");
    engine::Resources::setContentRoot(dir);  // the file index is read again
    EXPECT_NE(B::Settings(), nullptr);
}

TEST(SpeedInUnits, MileGivesMilesPerHour) {
    // 10 m/s * 2.23694 is about 22.37 mph.
    EXPECT_NEAR(SpeedInUnits(10.0f, MeasurementSystem::Mile), 22.37f, 0.01f);
    EXPECT_NEAR(SpeedInUnits(10.0f, MeasurementSystem::KM), 36.0f, 1e-4f);
}

}  // namespace
