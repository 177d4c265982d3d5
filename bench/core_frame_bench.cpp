// Cost of the engine's frame loop per active component, and of reading a
// Ref. Run: scripts/bench --benchmark_filter=Core
//
//   per_component  time of one frame divided by the components it calls
//   allocs/frame   heap allocations per frame once the scene runs (should be 0)

#include "engine/core/log.h"
#include "engine/core/world.h"

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace engine;

/// A component with a frame hook that does a little work, as most do.
struct Spinner : Component {
    float angle = 0;  ///< degrees
    float rate = 90;  ///< degrees per second
    void onFrame() override { angle += rate * world()->time().deltaTime; }
};

/// A component with no hooks, so the world never calls it.
struct Idle : Component {
    float value = 0;
};

void CoreFrameLoop(benchmark::State& state) {
    Log::setStderr(false);
    const int count = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < count; ++i) {
        GameObject* o = world.createObject("spinner");
        o->addComponent<Spinner>();
        o->addComponent<Idle>();  // present but never called
    }
    world.runFrames(10);  // first-frame hooks and list growth out of the way
    long before = bench::allocations();
    for (auto _ : state) world.frame(1.0f / 60.0f);
    long allocs = bench::allocations() - before;
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(world.objects().front()->getComponent<Spinner>()->angle);
}
BENCHMARK(CoreFrameLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void CoreEmptyFrame(benchmark::State& state) {
    World world;
    world.runFrames(10);
    for (auto _ : state) world.frame(1.0f / 60.0f);
}
BENCHMARK(CoreEmptyFrame);

/// Reads through Refs to live components spread over many objects.
void CoreRefDereference(benchmark::State& state) {
    World world;
    std::vector<Ref<Idle>> refs;
    for (int i = 0; i < 4096; ++i) {
        auto* c = world.createObject("target")->addComponent<Idle>();
        c->value = static_cast<float>(i);
        refs.emplace_back(c);
    }
    float sum = 0;
    for (auto _ : state) {
        for (const Ref<Idle>& r : refs)
            if (Idle* c = r.get()) sum += c->value;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_deref"] = benchmark::Counter(
        static_cast<double>(refs.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CoreRefDereference);

/// The same reads through plain pointers, for comparison.
void CoreRawPointerBaseline(benchmark::State& state) {
    World world;
    std::vector<Idle*> ptrs;
    for (int i = 0; i < 4096; ++i) {
        auto* c = world.createObject("target")->addComponent<Idle>();
        c->value = static_cast<float>(i);
        ptrs.push_back(c);
    }
    float sum = 0;
    for (auto _ : state) {
        for (Idle* c : ptrs)
            if (c) sum += c->value;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_deref"] = benchmark::Counter(
        static_cast<double>(ptrs.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CoreRawPointerBaseline);

}  // namespace

BENCHMARK_MAIN();
