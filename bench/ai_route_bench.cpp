// Per-call cost of the route queries an AI car makes every physics step, on
// a 200-waypoint loop (a long circuit), with heap allocations per call
// counted (expected: zero). The 2000-waypoint run shows how the cost grows;
// the ten-car runs ask from ten places in turn, as a race step does, with
// the route's own memory of the last query and with each car's own.
//
//   scripts/bench --benchmark_filter=Route
//   build-release/bench/ai_route_bench

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/ai/ai_path.h"

namespace {

// A wavy loop of `count` markers, about 5 m apart.
Torvek::AIPath* makeLoop(engine::World& w, int count) {
    engine::GameObject* route = w.createObject("Route");
    w.beginBatch();
    auto* path = route->addComponent<Torvek::AIPath>();
    const float radius = 5.0f * static_cast<float>(count) / (2.0f * engine::kPi);
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(count);
        const float r = radius + 8.0f * std::sin(7.0f * a);
        engine::GameObject* m = w.createObject("WP" + std::to_string(i), &route->transform());
        m->transform().setPosition({r * std::cos(a), 0, r * std::sin(a)});
        path->Waypoints.emplace_back(&m->transform(), 2, 3, 20.0f + static_cast<float>(i % 30));
    }
    w.endBatch();
    return path;
}

void BM_RouteGetRoutePoint(benchmark::State& state) {
    engine::Log::setStderr(false);
    engine::World w;
    Torvek::AIPath* path = makeLoop(w, static_cast<int>(state.range(0)));
    // Walk round the loop, as a car's progress does.
    const float length = path->Length();
    const float stride = length / 997.0f;
    float dist = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        Torvek::AIPath::RoutePoint p = path->GetRoutePoint(dist);
        benchmark::DoNotOptimize(p);
        dist += stride;
        if (dist > length) dist -= length;
    }
    state.counters["allocations_per_call"] = static_cast<double>(bench::allocations() - before) /
                                             static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouteGetRoutePoint)->Arg(200)->Arg(2000);

void BM_RouteGetRoutePosition(benchmark::State& state) {
    engine::Log::setStderr(false);
    engine::World w;
    Torvek::AIPath* path = makeLoop(w, static_cast<int>(state.range(0)));
    const float length = path->Length();
    const float stride = length / 997.0f;
    float dist = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        float left, right, limit;
        engine::Vec3 p = path->GetRoutePosition(dist, left, right, limit);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(limit);
        dist += stride;
        if (dist > length) dist -= length;
    }
    state.counters["allocations_per_call"] = static_cast<double>(bench::allocations() - before) /
                                             static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouteGetRoutePosition)->Arg(200);

// Ten cars spread round the loop, each asking for its progress point and
// two look-ahead points in turn, as a race's physics step does: the search
// lands somewhere new at every call, unless each car keeps where its own
// three queries fell last (`ownHints`), as the race drivers do.
void runTenCars(benchmark::State& state, bool ownHints) {
    engine::Log::setStderr(false);
    engine::World w;
    Torvek::AIPath* path = makeLoop(w, static_cast<int>(state.range(0)));
    const float length = path->Length();
    constexpr int kCars = 10;
    float progress[kCars];
    int hints[kCars][3] = {};
    for (int c = 0; c < kCars; ++c) progress[c] = length * static_cast<float>(c) / kCars;
    const long long before = bench::allocations();
    int car = 0;
    const float ahead[3] = {0.0f, 12.0f, 31.0f};
    for (auto _ : state) {
        const float at = progress[car];
        for (int q = 0; q < 3; ++q)
            benchmark::DoNotOptimize(ownHints ? path->GetRoutePoint(at + ahead[q], hints[car][q])
                                              : path->GetRoutePoint(at + ahead[q]));
        progress[car] = at + 0.9f > length ? at + 0.9f - length : at + 0.9f;
        car = car + 1 == kCars ? 0 : car + 1;
    }
    state.counters["allocations_per_call"] = static_cast<double>(bench::allocations() - before) /
                                             static_cast<double>(3 * state.iterations());
}

void BM_RouteGetRoutePointTenCars(benchmark::State& state) {
    runTenCars(state, false);
}
BENCHMARK(BM_RouteGetRoutePointTenCars)->Arg(300);

void BM_RouteGetRoutePointTenCarsOwnHints(benchmark::State& state) {
    runTenCars(state, true);
}
BENCHMARK(BM_RouteGetRoutePointTenCarsOwnHints)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
