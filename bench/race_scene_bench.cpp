// The whole race scene, headless: the TestCircuit with ten race-AI cars of
// mixed templates (the field of vandrel-race-bench), one 0.02 s physics step
// per frame. Reports simulated car-seconds per wall-clock second (target at
// least 1,000), heap allocations per step after warm-up (target 0) and the
// shape of the static broadphase tree every ray walks; a second benchmark
// races the same seed twice from scratch and checks both runs end in the
// same state.
//
//   build/bench/race_scene_bench
//   (or scripts/bench --benchmark_filter=RaceScene)

#include "race_field.h"
#include "support/alloc_counter.h"

#include "common/game_setup.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kCars = 10;
constexpr uint64_t kSeed = 3;
constexpr int kWarmUpSteps = 100;  // set-up and first contacts allocate
const float kStep = engine::Time::kFixedDeltaTime;

struct Race {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    bench::RaceField field;
    std::string error;
    bool ok = false;

    Race() {
        engine::Log::setStderr(false);
        app::registerAll();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(kSeed);
        ok = field.build(*world, "TestCircuit", kCars, error);
    }
    void step() { world->frame(kStep); }
};

void RaceSceneStep(benchmark::State& state) {
    Race race;
    if (!race.ok) {
        state.SkipWithError(race.error.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpSteps; ++i) race.step();
    const long long before = bench::allocations();
    for (auto _ : state) race.step();
    const long long allocations = bench::allocations() - before;
    const double steps = static_cast<double>(state.iterations());
    state.counters["car_seconds_per_second"] =
        benchmark::Counter(steps * kCars * kStep, benchmark::Counter::kIsRate);
    state.counters["allocations_per_step"] = steps > 0 ? allocations / steps : 0.0;
    const auto tree = engine::PhysicsWorld::of(*race.world).broadphaseStats();
    state.counters["static_leaves"] = tree.staticLeaves;
    state.counters["static_tree_depth"] = tree.staticDepth;
}

uint64_t raceHash(int steps) {
    Race race;
    if (!race.ok) return 0;
    for (int i = 0; i < steps; ++i) race.step();
    return race.field.hash();
}

void RaceSceneSameSeedSameHash(benchmark::State& state) {
    const int steps = static_cast<int>(120 / kStep);  // the 120 s race of the race bench
    uint64_t first = 0, second = 0;
    for (auto _ : state) {
        first = raceHash(steps);
        second = raceHash(steps);
    }
    if (first == 0) {
        state.SkipWithError("TestCircuit did not load");
        return;
    }
    state.counters["same_hash"] = first == second ? 1 : 0;
    std::printf("120 s race, %d cars, seed %llu: hash %016llx then %016llx (%s)\n", kCars,
                static_cast<unsigned long long>(kSeed), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(second), first == second ? "same" : "DIFFERENT");
}

}  // namespace

BENCHMARK(RaceSceneStep)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RaceSceneSameSeedSameHash)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
