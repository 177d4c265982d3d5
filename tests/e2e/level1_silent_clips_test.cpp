// A headless run of level 1 (silent audio, as `vandrel --headless` has it)
// plays its sounds, but makes none of the generated clips: their samples are
// made only when a sound device first needs them. With a device, they are
// made on a worker while the level loads, before the first frame plays them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "common/game_setup.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/audio/default_clips.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "kit/player/game_controller.h"
#include "kit/presentation/car_sfx.h"
#include "kit/vehicle/car_controller.h"

namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kFrames = 240;

TEST(Level1SilentClips, ASilentRunPlaysTheEngineButMakesNoClip) {
    engine::Log::setStderr(false);
    engine::Random::global().setSeed(1);
    engine::PrefsStore prefs;
    engine::Prefs::setStore(&prefs);
    app::registerAll();
    {
        auto world = std::make_unique<engine::World>();
        app::setUpAudio(*world, /*silent=*/true);
        std::string error;
        ASSERT_TRUE(app::setUpScenes(*world, app::defaultContentDir(), error)) << error;
        ASSERT_TRUE(world->scenes().loadNow(1, &error)) << error;
        for (int frame = 0; frame < kFrames; ++frame) world->frame(kFrameDt);

        const Torvek::GameController* game = Torvek::GameController::Instance();
        Torvek::CarController* car = game ? game->PlayerCar1() : nullptr;
        ASSERT_NE(car, nullptr);
        Torvek::CarSFX* sfx = nullptr;
        for (Torvek::CarSFX* s : world->findObjectsOfType<Torvek::CarSFX>())
            if (s->Vehicle() == car) sfx = s;
        ASSERT_NE(sfx, nullptr);
        ASSERT_TRUE(sfx->EngineSource);
        EXPECT_TRUE(sfx->EngineSource->isPlaying()) << "the player's engine is heard";

        for (const engine::DefaultClipInfo& info : engine::defaultClipInfos()) {
            const auto* asset =
                engine::Resources::load<engine::AudioClipAsset>(std::string("sounds/") + info.name);
            ASSERT_TRUE(asset && asset->clip()) << info.name;
            EXPECT_FALSE(asset->clip()->samplesMade()) << info.name;
        }
    }
    engine::Prefs::setStore(nullptr);
}

// Runs in a fresh copy of this binary: OpenAL reads its configuration once
// per process, and this one selects the wave writer (no sound card needed).
int loadWithDevice(const std::filesystem::path& conf) {
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    engine::Log::setStderr(false);
    engine::PrefsStore prefs;
    engine::Prefs::setStore(&prefs);
    app::registerAll();
    auto world = std::make_unique<engine::World>();
    app::setUpAudio(*world, /*silent=*/false);
    engine::AudioSystem& audio = engine::AudioWorld::of(*world).system();
    if (audio.silent()) return 3;
    std::string error;
    if (!app::setUpScenes(*world, app::defaultContentDir(), error)) return 4;
    if (!world->scenes().loadNow(1, &error)) return 5;
    audio.finishMakingClips();  // no frame has run: nothing has played yet
    int named = 0;
    for (engine::AudioSource* s : world->findObjectsOfType<engine::AudioSource>()) {
        if (!s->clip() || !s->clip()->clip()) continue;
        ++named;
        if (!s->clip()->clip()->samplesMade()) return 6;
    }
    if (named == 0) return 7;
    // The clips no source names yet (one-shots, the surfaces' skids) were
    // made too, ready for their first play mid-race.
    for (const engine::DefaultClipInfo& info : engine::defaultClipInfos()) {
        const auto* asset =
            engine::Resources::load<engine::AudioClipAsset>(std::string("sounds/") + info.name);
        if (!asset || !asset->clip() || !asset->clip()->samplesMade()) return 8;
    }
    world.reset();
    engine::Prefs::setStore(nullptr);
    return 0;
}

TEST(Level1SilentClips, WithADeviceEveryClipIsMadeDuringTheLoad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vandrel_level1_clips_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream conf(dir / "alsoft.conf", std::ios::trunc);
        conf << "[general]\ndrivers=wave\nchannels=mono\nhrtf=false\nsample-type=int16\n"
             << "[wave]\nfile=" << (dir / "out.wav").string() << "\n";
    }
    EXPECT_EXIT(std::_Exit(loadWithDevice(dir / "alsoft.conf")), ::testing::ExitedWithCode(0), "");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
