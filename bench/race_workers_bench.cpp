// What the physics worker threads buy: the race bench's field (ten race-AI
// cars on the TestCircuit) stepped with 0, 1, 2 and 3 workers beside the
// stepping thread, car-seconds per wall-second and allocations per step
// after warm-up (target 0) for each; and the pool's own cost of one batch
// of ten empty items. Compare the rows with each other on the device: the
// race ends in the same state for any count.
//
//   build/bench/race_workers_bench
//   (or scripts/bench --benchmark_filter=Workers)

#include "race_field.h"
#include "support/alloc_counter.h"

#include "common/game_setup.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/worker_pool.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kCars = 10;
constexpr uint64_t kSeed = 3;
constexpr int kWarmUpSteps = 100;  // set-up and first contacts allocate
const float kStep = engine::Time::kFixedDeltaTime;

void RaceStepWithWorkers(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    engine::Log::setStderr(false);
    app::registerAll();
    engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
    engine::Random::global().setSeed(kSeed);
    auto world = std::make_unique<engine::World>();
    bench::RaceField field;
    std::string error;
    if (!field.build(*world, "TestCircuit", kCars, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::PhysicsWorld::of(*world).setWorkerThreads(workers);
    for (int i = 0; i < kWarmUpSteps; ++i) world->frame(kStep);
    const long long before = bench::allocations();
    for (auto _ : state) world->frame(kStep);
    const double steps = static_cast<double>(state.iterations());
    state.counters["car_seconds_per_second"] =
        benchmark::Counter(steps * kCars * kStep, benchmark::Counter::kIsRate);
    state.counters["allocations_per_step"] =
        steps > 0 ? static_cast<double>(bench::allocations() - before) / steps : 0.0;
}

void WorkersEmptyBatch(benchmark::State& state) {
    engine::WorkerPool pool({static_cast<int>(state.range(0))});
    int sink[kCars] = {};
    for (auto _ : state) {
        pool.parallelFor(kCars, [&](int item, int /*thread*/) { sink[item] += item; });
        benchmark::DoNotOptimize(sink);
    }
}

}  // namespace

BENCHMARK(RaceStepWithWorkers)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorkersEmptyBatch)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
