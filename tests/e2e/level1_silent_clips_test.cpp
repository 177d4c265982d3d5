// A headless run of level 1 (silent audio, as `vandrel --headless` has it)
// plays its sounds, but makes none of the generated clips: their samples are
// made only when a sound device first needs them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_setup.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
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

}  // namespace
