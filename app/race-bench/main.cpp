// The headless race bench: K race-AI cars of mixed templates start on the
// grid of a circuit scene and race for T simulated seconds at the fixed
// 0.02 s physics step, with no rendering and no sound. The race's rate is
// timed from the end of its first frame, which sets the scene up and is
// reported on its own as the start-up.
//
//   vandrel-race-bench [--scene NAME] [--cars K] [--seconds T] [--seed S] [--json]
//                      [--parallel N] [--table] [--workers W]
//
// With --parallel N it runs N independent races (seeds S, S+1, ...) on N
// threads in one process, each in its own world, and reports car-seconds
// per wall-second of the whole; each race is first run alone on the main
// thread, and the run fails unless every race's final hash equals its
// lone run's.
//
// With --table it races 1, 10, 20, 40 and 80 cars in turn (on TestCircuitWide,
// whose grid has eighty slots, unless --scene names another) and prints the
// step cost per car for each, with the allocations per step.
//
// With --workers W every world's physics shares the cars' wheel work with W
// threads beside the stepping one (0: none, as without it unless
// VANDREL_PHYSICS_WORKERS says otherwise). Results are the same for any W.
//
// The step time is split as fixed + per car × cars: the fixed part is the
// mean step of the same scene with no cars (stepped first, in its own
// world), the per-car part what the race's mean step costs above it.

#include "car_reach.h"
#include "race_field.h"
#include "support/alloc_counter.h"

#include "common/game_setup.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "kit/ai/race_ai_control.h"
#include "kit/vehicle/car_controller.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: vandrel-race-bench [--scene NAME] [--cars K] [--seconds T] [--seed S] [--json]\n"
    "                          [--parallel N] [--table] [--workers W]\n";

int fail(const std::string& reason) {
    std::fprintf(stderr, "vandrel-race-bench: %s\n%s", reason.c_str(), kUsage);
    return 2;
}

bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text && std::isfinite(out);
}

// One race in its own world, on the calling thread: the final hash and the
// wall time of its steps.
struct LoneRace {
    uint64_t hash = 0;
    double wall = 0;  ///< s
    std::string error;
};

LoneRace raceAlone(const std::string& scene, int cars, int steps, uint64_t seed) {
    LoneRace out;
    // The seed of this thread's next world.
    engine::Random::global().setSeed(seed);
    engine::World world;
    bench::RaceField field;
    if (!field.build(world, scene, cars, out.error)) return out;
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < steps; ++s) world.frame(engine::Time::kFixedDeltaTime);
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.hash = field.hash();
    return out;
}

// The step's fixed cost: the same scene with no cars, stepped in its own
// world (barriers, route, triggers and the world's own work). What a race's
// mean step costs above it is the cars' share.
constexpr int kEmptyWarmUpSteps = 50;
constexpr int kEmptySteps = 1500;

bool emptyStepUs(const std::string& scene, uint64_t seed, double& us, std::string& error) {
    engine::Random::global().setSeed(seed);
    engine::World world;
    bench::RaceField field;
    if (!field.build(world, scene, 0, error)) return false;
    for (int s = 0; s < kEmptyWarmUpSteps; ++s) world.frame(engine::Time::kFixedDeltaTime);
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kEmptySteps; ++s) world.frame(engine::Time::kFixedDeltaTime);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    us = 1e6 * wall / kEmptySteps;
    return true;
}

// One row of the table: a race of `cars` timed step by step after a warm-up.
struct TableRow {
    int cars = 0;
    double meanUs = 0;  ///< µs per step
    double allocs = 0;  ///< per step after the warm-up
    double rate = 0;    ///< car-seconds per wall-second
    std::string hash;
    std::string error;
};

constexpr int kTableCars[] = {1, 10, 20, 40, 80};
constexpr int kTableWarmUp = 100;

TableRow tableRow(const std::string& scene, int cars, int steps, uint64_t seed) {
    TableRow row;
    row.cars = cars;
    engine::Random::global().setSeed(seed);
    engine::World world;
    bench::RaceField field;
    if (!field.build(world, scene, cars, row.error)) return row;
    const int warmUp = std::min(steps / 4, kTableWarmUp);
    for (int s = 0; s < warmUp; ++s) world.frame(engine::Time::kFixedDeltaTime);
    const long long before = bench::allocations();
    const auto start = std::chrono::steady_clock::now();
    for (int s = warmUp; s < steps; ++s) world.frame(engine::Time::kFixedDeltaTime);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int timed = std::max(steps - warmUp, 1);
    row.allocs = static_cast<double>(bench::allocations() - before) / timed;
    row.meanUs = 1e6 * wall / timed;
    row.rate = wall > 0 ? cars * timed * engine::Time::kFixedDeltaTime / wall : 0;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(field.hash()));
    row.hash = hash;
    return row;
}

int runTable(const std::string& scene, double seconds, uint64_t seed, bool json) {
    const int steps = static_cast<int>(std::lround(seconds / engine::Time::kFixedDeltaTime));
    std::string error;
    double fixedUs = 0;
    if (!emptyStepUs(scene, seed, fixedUs, error)) return fail(error);
    nlohmann::json rows = nlohmann::json::array();
    if (!json)
        std::printf("scene %s, %.0f s simulated per row, fixed %.2f us per step (no cars)\n",
                    scene.c_str(), steps * engine::Time::kFixedDeltaTime, fixedUs);
    if (!json)
        std::printf("  %5s %12s %14s %18s %14s %13s  %s\n", "cars", "step us", "us per car",
                    "per car over fixed", "car-s per s", "allocs/step", "hash");
    for (int cars : kTableCars) {
        const TableRow r = tableRow(scene, cars, steps, seed);
        if (!r.error.empty()) return fail(r.error);
        const double perCar = r.meanUs / cars;
        const double overFixed = std::max(0.0, (r.meanUs - fixedUs) / cars);
        rows.push_back({{"cars", cars},
                        {"step_us", r.meanUs},
                        {"us_per_car_step", perCar},
                        {"us_per_car_step_over_fixed", overFixed},
                        {"car_seconds_per_second", r.rate},
                        {"allocations_per_step", r.allocs},
                        {"hash", r.hash}});
        if (!json)
            std::printf("  %5d %12.1f %14.2f %18.2f %14.0f %13.3f  %s\n", cars, r.meanUs, perCar,
                        overFixed, r.rate, r.allocs, r.hash.c_str());
    }
    if (json) {
        nlohmann::json out = {
            {"scene", scene},
            {"sim_seconds", steps * static_cast<double>(engine::Time::kFixedDeltaTime)},
            {"fixed_us_per_step", fixedUs},
            {"rows", rows}};
        std::printf("%s\n", out.dump(1).c_str());
    }
    return 0;
}

int runParallel(const std::string& scene, int cars, double seconds, uint64_t seed, int n,
                bool json) {
    const int steps = static_cast<int>(std::lround(seconds / engine::Time::kFixedDeltaTime));
    std::vector<LoneRace> alone(static_cast<size_t>(n)), together(static_cast<size_t>(n));
    double aloneWall = 0;
    for (int i = 0; i < n; ++i) {
        alone[i] = raceAlone(scene, cars, steps, seed + i);
        if (!alone[i].error.empty()) return fail(alone[i].error);
        aloneWall += alone[i].wall;
    }
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        threads.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] { together[i] = raceAlone(scene, cars, steps, seed + i); });
        for (std::thread& t : threads) t.join();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double carSeconds = static_cast<double>(n) * cars * steps * engine::Time::kFixedDeltaTime;
    bool allMatch = true;
    nlohmann::json races = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        if (!together[i].error.empty()) return fail(together[i].error);
        const bool match = together[i].hash == alone[i].hash;
        allMatch = allMatch && match;
        char a[32], t[32];
        std::snprintf(a, sizeof a, "%016llx", static_cast<unsigned long long>(alone[i].hash));
        std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(together[i].hash));
        races.push_back({{"seed", seed + i}, {"hash_alone", a}, {"hash", t}, {"match", match}});
    }
    const double rate = wall > 0 ? carSeconds / wall : 0;
    const double rateAlone = aloneWall > 0 ? carSeconds / aloneWall : 0;
    if (json) {
        nlohmann::json out = {
            {"scene", scene},
            {"parallel", n},
            {"cars", cars},
            {"sim_seconds", steps * static_cast<double>(engine::Time::kFixedDeltaTime)},
            {"wall_seconds", wall},
            {"car_seconds_per_second", rate},
            {"car_seconds_per_second_one_thread", rateAlone},
            {"hashes_match", allMatch},
            {"races", races}};
        std::printf("%s\n", out.dump(1).c_str());
    } else {
        std::printf("scene %s, %d races of %d cars on %d threads, %.0f s simulated each\n",
                    scene.c_str(), n, cars, n, steps * engine::Time::kFixedDeltaTime);
        std::printf("  car-seconds per second  %.0f on %d threads, %.0f one race at a time\n", rate,
                    n, rateAlone);
        for (const auto& r : races)
            std::printf("  seed %-6s hash %s alone %s  %s\n",
                        std::to_string(r["seed"].get<uint64_t>()).c_str(),
                        r["hash"].get<std::string>().c_str(),
                        r["hash_alone"].get<std::string>().c_str(),
                        r["match"].get<bool>() ? "same" : "DIFFERENT");
        std::printf("  hashes match            %s\n", allMatch ? "yes" : "no");
    }
    if (!allMatch) {
        std::fprintf(stderr,
                     "vandrel-race-bench: a race on its own thread differs from its lone run\n");
        return 1;
    }
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    std::string scene;
    double cars = 10, seconds = 120, seed = 1, parallel = 0, workers = -1;
    bool json = false, table = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](double& out, double lo, double hi) {
            return i + 1 < argc && parseNumber(argv[++i], out) && out >= lo && out <= hi &&
                   out == std::floor(out);
        };
        if (a == "--json") {
            json = true;
        } else if (a == "--table") {
            table = true;
        } else if (a == "--scene") {
            if (i + 1 >= argc) return fail("--scene needs a name");
            scene = argv[++i];
        } else if (a == "--cars") {
            if (!number(cars, 1, 80)) return fail("--cars needs a whole number 1..80");
        } else if (a == "--seconds") {
            if (!number(seconds, 1, 36000)) return fail("--seconds needs whole seconds 1..36000");
        } else if (a == "--parallel") {
            if (!number(parallel, 1, 64)) return fail("--parallel needs a whole number 1..64");
        } else if (a == "--workers") {
            if (!number(workers, 0, 64)) return fail("--workers needs a whole number 0..64");
        } else if (a == "--seed") {
            if (!number(seed, 0, 4294967295.0)) return fail("--seed needs a whole number");
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }

    // Every world made from here on (races, pads, the empty scene) reads it.
    if (workers >= 0) setenv("VANDREL_PHYSICS_WORKERS", std::to_string(int(workers)).c_str(), 1);
    engine::Log::setStderr(!json);
    app::registerAll();
    engine::Resources::setContentRoot(app::defaultContentDir());
    if (table) {
        if (parallel > 0) return fail("--table and --parallel do not go together");
        return runTable(scene.empty() ? "TestCircuitWide" : scene, seconds,
                        static_cast<uint64_t>(seed), json);
    }
    if (scene.empty()) scene = "TestCircuit";
    if (parallel > 0)
        return runParallel(scene, static_cast<int>(cars), seconds, static_cast<uint64_t>(seed),
                           static_cast<int>(parallel), json);
    std::string error;
    // Each template flat out on its own pad, before the race's seed is set,
    // with the pads' set-up lines kept out of the output.
    std::vector<bench::CarReach> reach(bench::RaceField::Templates().size());
    engine::Log::setStderr(false);
    for (size_t k = 0; k < reach.size(); ++k)
        if (!reach[k].measure(bench::RaceField::Templates()[k], error)) return fail(error);
    engine::Log::setStderr(!json);
    double fixedUs = 0;
    if (!emptyStepUs(scene, static_cast<uint64_t>(seed), fixedUs, error)) return fail(error);
    engine::Random::global().setSeed(static_cast<uint64_t>(seed));

    engine::World world;
    bench::RaceField field;
    if (!field.build(world, scene, static_cast<int>(cars), error)) return fail(error);

    const float dt = engine::Time::kFixedDeltaTime;
    const int steps = static_cast<int>(std::lround(seconds / dt));
    const int warmUp = std::min(steps / 4, 100);  // set-up and first contacts allocate
    std::vector<double> stepMs;
    stepMs.reserve(static_cast<size_t>(steps));
    long long allocationsAfterWarmUp = 0;
    using Clock = std::chrono::steady_clock;
    // The first frame starts the scene: every component's first-frame set-up
    // (the damage model reading the car meshes, the drivers finding the
    // route) and the physics world's first build of its colliders. That is
    // load work, so it is reported on its own and the race's rate is timed
    // from the end of it.
    const auto startUp = Clock::now();
    world.frame(dt);
    field.sampleOffRoad(dt);
    const auto start = Clock::now();
    const double startUpMs = std::chrono::duration<double, std::milli>(start - startUp).count();
    // Running order once a second; a car that moves up or down counts once.
    const size_t n = field.drivers.size();
    std::vector<int> order(n), previous(n), rank(n), previousRank(n);
    int positionChanges = 0;
    auto rankCars = [&] {
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const float da = field.drivers[a]->ProgressDistance();
            const float db = field.drivers[b]->ProgressDistance();
            return da != db ? da > db : a < b;
        });
        for (size_t k = 0; k < n; ++k) rank[order[k]] = static_cast<int>(k);
    };
    rankCars();
    previousRank = rank;
    const int sampleEvery = static_cast<int>(std::lround(1.0 / dt));
    for (int s = 1; s < steps; ++s) {
        if (s == warmUp) allocationsAfterWarmUp = bench::allocations();
        const auto t0 = Clock::now();
        world.frame(dt);  // one physics step per frame
        stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        field.sampleOffRoad(dt);
        if ((s + 1) % sampleEvery == 0) {
            rankCars();
            for (size_t i = 0; i < n; ++i) positionChanges += rank[i] != previousRank[i];
            std::swap(rank, previousRank);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const long long allocations = bench::allocations() - allocationsAfterWarmUp;
    const double allocPerStep =
        steps > warmUp ? static_cast<double>(allocations) / (steps - warmUp) : 0.0;

    double mean = 0;
    for (double v : stepMs) mean += v;
    mean /= std::max<size_t>(stepMs.size(), 1);
    std::vector<double> sorted = stepMs;
    std::sort(sorted.begin(), sorted.end());
    const double p99 =
        sorted.empty()
            ? 0
            : sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * sorted.size()))];
    const double sim = steps * static_cast<double>(dt);
    const double timedSim = (steps - 1) * static_cast<double>(dt);
    const double carSecondsPerSecond = wall > 0 ? timedSim * cars / wall : 0;
    // Step time as fixed + per car × cars, the fixed part from the empty scene.
    const double usPerCarStep = std::max(0.0, (1000.0 * mean - fixedUs) / cars);

    nlohmann::json laps = nlohmann::json::array(), resets = nlohmann::json::array(),
                   reversals = nlohmann::json::array();
    for (size_t i = 0; i < field.drivers.size(); ++i) {
        laps.push_back(field.laps(i));
        resets.push_back(field.drivers[i]->ResetCount());
        reversals.push_back(field.drivers[i]->ReverseCount());
    }
    // Mean speed as a share of the limits: the time the route's limits
    // allow for the stretch each car drove over the time it took; again with
    // the limits capped at the car's top speed, and against the fastest run
    // the limits leave to the car (its own acceleration out of the corners).
    nlohmann::json shares = nlohmann::json::array(), topShares = nlohmann::json::array(),
                   reachShares = nlohmann::json::array();
    double shareSum = 0, topShareSum = 0, reachShareSum = 0;
    auto rounded = [](double x) { return std::round(x * 1000) / 1000; };
    for (size_t i = 0; i < n; ++i) {
        const bench::CarReach& r = reach[field.templateOf[i]];
        const double share = sim > 0 ? field.limitTime(i) / sim : 0;
        const double topShare = sim > 0 ? field.limitTime(i, r.topSpeed) / sim : 0;
        const double reachShare = sim > 0 ? field.reachTime(i, r) / sim : 0;
        shares.push_back(rounded(share));
        topShares.push_back(rounded(topShare));
        reachShares.push_back(rounded(reachShare));
        shareSum += share;
        topShareSum += topShare;
        reachShareSum += reachShare;
    }
    const double meanShare = n ? shareSum / n : 0;
    const double meanTopShare = n ? topShareSum / n : 0;
    const double meanReachShare = n ? reachShareSum / n : 0;
    nlohmann::json offRoad = nlohmann::json::array();
    for (double sec : field.offRoadSeconds) offRoad.push_back(std::round(sec * 100) / 100);
    int barrierHits = 0;
    double offRoadTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        barrierHits += field.barrierHits[i];
        offRoadTotal += field.offRoadSeconds[i];
    }
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(field.hash()));

    if (json) {
        nlohmann::json out = {{"scene", scene},
                              {"cars", static_cast<int>(cars)},
                              {"workers", engine::PhysicsWorld::of(world).workerThreads()},
                              {"sim_seconds", sim},
                              {"wall_seconds", wall},
                              {"car_seconds_per_second", carSecondsPerSecond},
                              {"start_up_ms", startUpMs},
                              {"step_ms_mean", mean},
                              {"step_ms_p99", p99},
                              {"us_per_car_step", usPerCarStep},
                              {"fixed_us_per_step", fixedUs},
                              {"allocations_per_step", allocPerStep},
                              {"laps", laps},
                              {"resets", resets},
                              {"reversals", reversals},
                              {"limit_share", shares},
                              {"limit_share_mean", rounded(meanShare)},
                              {"limit_share_top", topShares},
                              {"limit_share_top_mean", rounded(meanTopShare)},
                              {"reach_share", reachShares},
                              {"reach_share_mean", rounded(meanReachShare)},
                              {"position_changes", positionChanges},
                              {"barrier_hits", field.barrierHits},
                              {"off_road_seconds", offRoad},
                              {"hash", hash}};
        std::printf("%s\n", out.dump(1).c_str());
        return 0;
    }
    std::printf("scene %s, %d cars, %.0f s simulated in %.2f s wall\n", scene.c_str(),
                static_cast<int>(cars), sim, wall);
    std::printf("  car-seconds per second  %.0f (from the end of the first frame)\n",
                carSecondsPerSecond);
    std::printf("  start-up                %.1f ms (the first frame: the scene's set-up)\n",
                startUpMs);
    std::printf("  physics workers         %d (threads beside the stepping one)\n",
                engine::PhysicsWorld::of(world).workerThreads());
    std::printf("  step time               mean %.3f ms, p99 %.3f ms\n", mean, p99);
    std::printf("  per car per step        %.2f us (mean step less the fixed cost, over %d cars)\n",
                usPerCarStep, static_cast<int>(cars));
    std::printf("  fixed per step          %.2f us (the scene with no cars, %d steps)\n", fixedUs,
                kEmptySteps);
    std::printf("  allocations per step    %.3f (after %d warm-up steps)\n", allocPerStep, warmUp);
    std::printf("  %-8s %-12s %5s %7s %10s %11s\n", "car", "template", "laps", "resets",
                "reversals", "route m");
    for (size_t i = 0; i < field.drivers.size(); ++i)
        std::printf("  %-8s %-12s %5d %7d %10d %11.0f\n",
                    field.drivers[i]->gameObject().name().c_str(),
                    field.drivers[i]->Car() ? field.drivers[i]->Car()->VehicleName.c_str() : "-",
                    field.laps(i), field.drivers[i]->ResetCount(), field.drivers[i]->ReverseCount(),
                    field.drivers[i]->ProgressDistance() - field.drivers[i]->StartDistance());
    std::printf("  share of route limits   %.1f %% (mean speed against the limits)\n",
                meanShare * 100);
    std::printf("  capped at top speed     %.1f %% (limits above a car's top speed count as it)\n",
                meanTopShare * 100);
    std::printf(
        "  share of the car's reach %.1f %% (against the fastest run the limits leave "
        "each car)\n",
        meanReachShare * 100);
    std::printf("  position changes        %d (running order sampled each second)\n",
                positionChanges);
    std::printf("  barrier hits            %d (contacts begun with the barriers, all cars)\n",
                barrierHits);
    std::printf("  off the road            %.1f s (car-seconds with the centre off the asphalt)\n",
                offRoadTotal);
    std::printf("  final state hash        %s\n", hash);
    return 0;
}

int main(int argc, char** argv) {
    // Nothing below expects to throw; if something does, say so and fail.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", "vandrel-race-bench", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", "vandrel-race-bench");
    }
    return 1;
}
