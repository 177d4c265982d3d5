// Cost of a car's sound and effects per frame: CarSFX (tyres per surface,
// scrapes, engine note, turbo, boost) and CarVFX (tyre particles, skid
// marks, exhaust, boost flames) of the car templates, with four cars
// circling on a pad under a camera, throttle on and the hand brake pulled
// every few seconds so they roll, slide, lay marks and smoke.
//
// BM_CarPresentation times the two frame hooks of one car (called once more
// each frame after the world ran its frame) and counts heap allocations in
// the presentation hooks of all four cars and over the whole frame, in
// steady state after a warm-up that met every surface and filled the pools.
//
//   scripts/bench --benchmark_filter=CarPresentation
//   (or build/bench/vehicle_presentation_bench directly)

#include "common/game_setup.h"
#include "support/alloc_counter.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_world.h"
#include "engine/render/trail_renderer.h"
#include "kit/presentation/car_sfx.h"
#include "kit/presentation/car_vfx.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/scripted_car_control.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kCars = 4;

struct PresentedCar {
    Torvek::CarController* car = nullptr;
    Torvek::CarSFX* sfx = nullptr;
    Torvek::CarVFX* vfx = nullptr;
    Torvek::ScriptedCarControl control;
};

struct FourCars {
    engine::World world;
    std::array<PresentedCar, kCars> cars;
    long long frame = 0;
    long long allocationsWhileWarming = 0;  ///< from 1 s to 40 s after the start
    bool ok = false;

    explicit FourCars(bool presented = true) {
        engine::Log::setStderr(false);
        app::registerAll();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::PhysicsWorld::of(world);
        engine::GameObject* pad = world.createObject("Pad");
        const float s = 2000;
        pad->addComponent<engine::MeshCollider>()->setMesh(
            {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 2, 1, 0, 3, 2});
        // A camera high above, so the cars count as seen and throw particles.
        engine::GameObject* eye = world.createObject("Camera");
        eye->transform().setPositionAndRotation(engine::Vec3(0, 160, 0),
                                                engine::rot::euler(90, 0, 0));
        eye->addComponent<engine::Camera>()->fieldOfView = 70;
        const char* kinds[kCars] = {"cars/Hatchback", "cars/SportsCar", "cars/Pickup",
                                    "cars/Hatchback"};
        for (int i = 0; i < kCars; ++i) {
            std::string why;
            engine::GameObject* proto = engine::Resources::loadTemplate(kinds[i], why);
            if (!proto) {
                std::fprintf(stderr, "%s: %s\n", kinds[i], why.c_str());
                return;
            }
            const engine::Vec3 at(-45.0f + 30.0f * static_cast<float>(i), 1, 0);
            engine::GameObject* o = world.instantiate(*proto, at, engine::rot::identity);
            PresentedCar& c = cars[static_cast<size_t>(i)];
            c.car = o->getComponent<Torvek::CarController>();
            c.sfx = o->getComponentInChildren<Torvek::CarSFX>();
            c.vfx = o->getComponentInChildren<Torvek::CarVFX>();
            if (!c.car || !c.sfx || !c.vfx) return;
            c.car->SetCarControl(&c.control);
            if (!presented) {
                world.destroy(c.sfx);
                world.destroy(c.vfx);
            }
        }
        world.frame(kFrameDt);
        if (!presented)
            for (PresentedCar& c : cars) c.sfx = nullptr, c.vfx = nullptr;
        // Warm up long enough for every kind of moment to have happened.
        // Allocations after the first second (the first touch of the pad made
        // each car's tyre source) show whether the pools were made up front.
        for (int i = 0; i < 60; ++i) step();
        const long long warm = bench::allocations();
        for (int i = 60; i < 60 * 40; ++i) step();
        allocationsWhileWarming = bench::allocations() - warm;
        ok = true;
    }

    // Circles at part throttle, a hand-brake flick every four seconds.
    void step() {
        const long long phase = frame % 240;
        for (PresentedCar& c : cars) {
            c.control.AccelerationValue = 0.6f;
            c.control.HorizontalValue = phase < 200 ? 0.45f : 1.0f;
            c.control.HandBrakeValue = phase >= 200 && phase < 230;
        }
        world.frame(kFrameDt);
        ++frame;
    }
};

void BM_CarPresentation(benchmark::State& state) {
    static FourCars w;
    if (!w.ok) {
        state.SkipWithError("the cars did not load");
        return;
    }
    long long frames = 0, hookAllocs = 0;
    double liveParticles = 0, tyreParticles = 0;
    const long long before = bench::allocations();
    PresentedCar& timed = w.cars[0];
    for (auto _ : state) {
        w.step();
        const long long a = bench::allocations();
        const auto t0 = std::chrono::steady_clock::now();
        timed.sfx->onFrame();
        timed.vfx->onFrame();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 1; i < kCars; ++i) {
            w.cars[static_cast<size_t>(i)].sfx->onFrame();
            w.cars[static_cast<size_t>(i)].vfx->onFrame();
        }
        hookAllocs += bench::allocations() - a;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++frames;
    }
    const long long frameAllocs = bench::allocations() - before - hookAllocs;
    for (const PresentedCar& c : w.cars) {
        for (auto* e : c.car->gameObject().getComponentsInChildren<engine::ParticleEmitter>())
            liveParticles += e->particleCount();
        // Tyre particles live in the surfaces' emitters under the effects holder.
        if (const engine::Transform* holder = c.vfx->ParentForEffects())
            for (auto* e : holder->gameObject().getComponentsInChildren<engine::ParticleEmitter>())
                tyreParticles += e->particleCount();
    }
    state.counters["presentation_allocations_per_frame"] =
        frames ? double(hookAllocs) / double(frames) : 0.0;
    state.counters["frame_allocations_per_frame"] =
        frames ? double(frameAllocs) / double(frames) : 0.0;
    state.counters["skid_marks_made"] = timed.vfx->TrailCount();
    state.counters["tyre_sources"] = timed.sfx->WheelSoundCount();
    state.counters["car_speed_kmh"] = timed.car->CurrentSpeed() * 3.6;
    state.counters["particles_on_cars"] = liveParticles;
    state.counters["tyre_particles"] = tyreParticles;
}
// Iterations fixed: the timed part is a sliver of each frame, so a time target
// would run the world for minutes.
BENCHMARK(BM_CarPresentation)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

// The same four cars with their sound and effects taken off: the whole
// frame's time and allocations to hold the presented frame against.
void BM_FourCarFrame(benchmark::State& state) {
    const bool presented = state.range(0) != 0;
    static FourCars with(true), without(false);
    FourCars& w = presented ? with : without;
    if (!w.ok) {
        state.SkipWithError("the cars did not load");
        return;
    }
    const long long before = bench::allocations();
    long long frames = 0;
    for (auto _ : state) {
        w.step();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        frames ? double(bench::allocations() - before) / double(frames) : 0.0;
    state.counters["allocations_1s_to_40s"] = double(w.allocationsWhileWarming);
    state.SetLabel(presented ? "with sound and effects" : "without");
}
BENCHMARK(BM_FourCarFrame)->Arg(1)->Arg(0)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// Level 1 drawn offscreen through the docs' hand-brake turn (docs/effects/
// handbrake_turn.json): the frame's draw calls at the moment of the picture,
// and how many of them are the cars' effects (particle batches and skid
// marks with something to draw). Needs EGL (Mesa llvmpipe is enough).
void BM_Level1HandBrakeTurnDrawCalls(benchmark::State& state) {
    std::string error;
    app::registerAll();
    engine::PrefsStore prefs(std::filesystem::temp_directory_path() / "vandrel_bench_prefs.json");
    engine::Prefs::setStore(&prefs);
    auto world = std::make_unique<engine::World>();
    const auto content = app::defaultContentDir();
    auto script = engine::InputScript::load(
        content.parent_path() / "docs" / "effects" / "handbrake_turn.json", error);
    if (!script || !app::setUpScenes(*world, content, error) ||
        !app::setUpInput(*world, content, error) || !world->scenes().loadNow(1, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Input::of(*world).setScript(std::move(script));
    auto off = engine::OffscreenRenderer::create(1280, 720, engine::RendererConfig{}, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::RenderWorld& render = engine::RenderWorld::of(*world);
    render.attachRenderer(&off->renderer());
    world->runFrames(630, kFrameDt);
    int effectDraws = 0, marks = 0;
    for (Torvek::CarVFX* vfx : world->findObjectsOfType<Torvek::CarVFX>()) {
        std::vector<engine::ParticleEmitter*> emitters;
        vfx->gameObject().getComponentsInChildren(emitters);
        if (const engine::Transform* holder = vfx->ParentForEffects()) {
            holder->gameObject().getComponentsInChildren(emitters);
            for (auto* t : holder->gameObject().getComponentsInChildren<engine::TrailRenderer>())
                marks += t->pointCount() >= 2;
        }
        for (auto* e : emitters) effectDraws += e->particleCount() > 0;
        // Marks being drawn hang under their wheels.
        for (auto* t :
             vfx->Vehicle()->gameObject().getComponentsInChildren<engine::TrailRenderer>())
            marks += t->pointCount() >= 2;
    }
    for (auto _ : state) world->frame(kFrameDt);
    state.counters["draw_calls"] = render.stats().drawCalls;
    state.counters["effect_particle_batches"] = effectDraws;
    state.counters["skid_marks_drawn"] = marks;
    render.attachRenderer(nullptr);
    world.reset();
    engine::Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level1HandBrakeTurnDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
