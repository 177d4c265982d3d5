// One audio frame of a race-sized scene on the null back-end: 64 moving
// sources (engine notes, tyres) and a moving listener, with a one-shot and
// a play-at-point sound now and then. Heap allocations per frame are
// counted (expected: zero for the audio frame alone).
//
//   build/bench/audio_world_bench

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace {

using engine::Resources;

struct Scene {
    engine::World world;
    std::vector<engine::GameObject*> cars;
    engine::GameObject* camera = nullptr;
    engine::AudioClipAsset* impact = nullptr;

    Scene() {
        engine::Log::setStderr(false);
        engine::registerDefaultClips(1);
        auto* engineClip = Resources::load<engine::AudioClipAsset>("sounds/engine");
        auto* roll = Resources::load<engine::AudioClipAsset>("sounds/tyre_roll");
        impact = Resources::load<engine::AudioClipAsset>("sounds/impact_light");
        for (int i = 0; i < 32; ++i) {
            engine::GameObject* car = world.createObject("Car");
            for (engine::AudioClipAsset* clip : {engineClip, roll}) {
                world.beginBatch();
                auto* s = car->addComponent<engine::AudioSource>();
                s->setClip(clip);
                s->setLoop(true);
                s->setSpatialBlend(1.0f);
                world.endBatch();
            }
            cars.push_back(car);
        }
        camera = world.createObject("Camera");
        camera->addComponent<engine::AudioListener>();
        for (int i = 0; i < 120; ++i) step(i);  // every pooled slot touched once
    }

    void move(long long frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        for (std::size_t i = 0; i < cars.size(); ++i)
            cars[i]->transform().setPosition({static_cast<float>(i) * 4.0f, 0.0f, t * 30.0f});
        camera->transform().setPosition({0.0f, 2.0f, t * 30.0f - 6.0f});
        if (frame % 30 == 0)
            cars[static_cast<std::size_t>(frame / 30) % cars.size()]
                ->getComponent<engine::AudioSource>()
                ->playOneShot(impact, 0.5f);
        if (frame % 45 == 0)
            engine::AudioSource::PlayClipAtPoint(world, impact, {0.0f, 0.0f, t * 30.0f}, 0.7f);
    }

    void step(long long frame) {
        move(frame);
        world.frame(1.0f / 60.0f);
    }
};

// The audio system's own frame: what AudioWorld adds on top of the game.
void BM_AudioWorldEndFrame64Sources(benchmark::State& state) {
    Scene scene;
    engine::AudioWorld& audio = engine::AudioWorld::of(scene.world);
    long long frame = 120;
    const long long before = bench::allocations();
    for (auto _ : state) {
        scene.move(frame++);
        audio.endFrame(scene.world);
    }
    state.counters["allocations_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                              static_cast<double>(state.iterations());
}
BENCHMARK(BM_AudioWorldEndFrame64Sources)->Unit(benchmark::kMicrosecond);

// A whole world frame of the same scene, for scale.
void BM_WorldFrameWithAudio64Sources(benchmark::State& state) {
    Scene scene;
    long long frame = 120;
    const long long before = bench::allocations();
    for (auto _ : state) scene.step(frame++);
    state.counters["allocations_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                              static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldFrameWithAudio64Sources)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
