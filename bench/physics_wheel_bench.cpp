// Cost of the wheel model: one car step (4 wheels, 13 sub-steps, flat
// triangle-mesh ground), one world step with 20 such cars, the 13 sub-steps
// of one car's four wheels alone, and heap allocations over 1,000
// steady-state steps (the target is zero).
//
//   scripts/bench --benchmark_filter=Physics

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_lanes.h"

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

using namespace engine;

namespace {

// Front wheels' steer for the benchmark's circle, degrees.
constexpr float kSteerDegrees = 8.0f;

struct Car {
    RigidBody* body;
    std::vector<WheelCollider*> wheels;
};

Car addCar(World& w, const Vec3& at) {
    w.beginBatch();
    GameObject* root = w.createObject("Car");
    root->transform().setPosition(at);
    Car car{root->addComponent<RigidBody>(), {}};
    car.body->setMass(1200.0f);
    auto* box = root->addComponent<BoxCollider>();
    box->setSize(Vec3(1.8f, 0.6f, 4.2f));
    box->setCenter(Vec3(0, 0.5f, 0));
    const Vec3 mounts[4] = {
        {-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
    for (const Vec3& m : mounts) {
        GameObject* o = w.createObject("Wheel", &root->transform());
        o->transform().setLocalPosition(m);
        auto* wc = o->addComponent<WheelCollider>();
        wc->setRadius(0.33f);
        wc->setForceAppPointDistance(0.3f);
        wc->configureVehicleSubsteps(40.0f, 13, 8);
        car.wheels.push_back(wc);
    }
    w.endBatch();
    return car;
}

std::unique_ptr<World> makeWorld(int cars, std::vector<Car>& out) {
    Log::setStderr(false);
    auto w = std::make_unique<World>();
    GameObject* g = w->createObject("Ground");
    const float s = 1000.0f;
    g->addComponent<MeshCollider>()->setMesh({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}},
                                             {0, 2, 1, 0, 3, 2});
    for (int i = 0; i < cars; ++i) out.push_back(addCar(*w, Vec3(6.0f * i - 60.0f, 0.5f, 0)));
    // Settle, then drive gently round a circle so the wheels keep working
    // however long the benchmark runs (below 40 m/s: 13 sub-steps). The cars
    // run the same circle side by side, so they never meet; driven straight
    // they would leave the ground's edge and fall for most of the run.
    for (int i = 0; i < 50; ++i) w->frame(0.02f);
    for (Car& c : out) {
        for (auto* wc : c.wheels) wc->setMotorTorque(40.0f);
        c.wheels[0]->setSteerAngle(kSteerDegrees);
        c.wheels[1]->setSteerAngle(kSteerDegrees);
    }
    for (int i = 0; i < 10; ++i) w->frame(0.02f);
    return w;
}

/// Share of the wheels on the ground and the mean speed, m/s: what the
/// steps measured was cars driving.
void reportDriving(benchmark::State& state, const std::vector<Car>& cars) {
    int grounded = 0, wheels = 0;
    double speed = 0;
    for (const Car& c : cars) {
        for (auto* wc : c.wheels) grounded += wc->isGrounded() ? 1 : 0;
        wheels += static_cast<int>(c.wheels.size());
        speed += vec::magnitude(c.body->velocity());
    }
    state.counters["grounded_share"] = static_cast<double>(grounded) / wheels;
    state.counters["speed_ms"] = speed / static_cast<double>(cars.size());
}

void runSteps(benchmark::State& state, int cars) {
    std::vector<Car> list;
    auto world = makeWorld(cars, list);
    PhysicsWorld& physics = PhysicsWorld::of(*world);
    for (auto _ : state) physics.physicsStep(*world, 0.02f);
    reportDriving(state, list);
    state.counters["car_steps_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * cars, benchmark::Counter::kIsRate);
}

void PhysicsOneCarStep(benchmark::State& state) {
    runSteps(state, 1);
}
void PhysicsTwentyCarWorldStep(benchmark::State& state) {
    runSteps(state, 20);
}

// The sub-steps alone: four grounded wheels of a car at 15 m/s, the front
// pair steered into a bend and the rear pair driven, from the same start
// each time; `cars` such cars at once (two share eight lanes under AVX).
void runSubsteps(benchmark::State& state, int cars) {
    using engine::detail::WheelLanes;
    using lanes::F4;
    constexpr int kSubsteps = 13;
    constexpr float h = 0.02f / kSubsteps;
    World w;
    WheelLanes start;
    start.clear();
    const float x[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, z[4] = {1.35f, 1.35f, -1.35f, -1.35f};
    for (int l = 0; l < 4; ++l) {
        auto* wc = w.createObject("Wheel")->addComponent<WheelCollider>();
        wc->setRadius(0.33f);
        wc->setMotorTorque(l >= 2 ? 300.0f : 0.0f);
        wc->setAntiLock(true);
        wc->solverState().sprungMass = 300.0f;
        wc->solverState().angularVelocity = 15.0f / 0.33f;
        start.setWheel(l, *wc, h);
        const float steer = l < 2 ? 0.1f : 0.0f;  // rad
        start.grounded[l] = -1;
        start.relX[l] = x[l], start.relY[l] = -0.78f, start.relZ[l] = z[l];
        start.normalY[l] = 1.0f;
        start.forwardX[l] = std::sin(steer), start.forwardZ[l] = std::cos(steer);
        start.sideX[l] = std::cos(steer), start.sideZ[l] = -std::sin(steer);
        start.weight[l] = 300.0f * 9.81f;
        start.compression[l] = 0.15f;
    }
    WheelLanes::Body body;
    body.v = F4{0.2f, 0.0f, 15.0f, 0.0f};
    body.w = F4{0.0f, 0.3f, 0.0f, 0.0f};
    body.invMass = 1.0f / 1200.0f;
    body.invInertiaColumns[0] = F4{1.0f / 1500, 0, 0, 0};
    body.invInertiaColumns[1] = F4{0, 1.0f / 1800, 0, 0};
    body.invInertiaColumns[2] = F4{0, 0, 1.0f / 600, 0};
    body.linearStep = F4{0, -9.81f * h, 0, 0};
    body.angularStep = F4{};
    WheelLanes wheels[2];
    WheelLanes::Body b[2];
    for (auto _ : state) {
        for (int c = 0; c < cars; ++c) {
            wheels[c] = start;
            b[c] = body;
        }
        const WheelLanes::Run first{std::span(&wheels[0], 1), kSubsteps, h, &b[0]};
        const WheelLanes::Run second{std::span(&wheels[1], 1), kSubsteps, h, &b[1]};
        WheelLanes::substeps(first, cars > 1 ? second : WheelLanes::Run{});
        benchmark::DoNotOptimize(b[0].totalLinear);
        benchmark::DoNotOptimize(b[cars - 1].totalLinear);
        benchmark::DoNotOptimize(wheels[cars - 1].omega);
    }
    state.counters["wheel_substeps_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * cars * 4 * kSubsteps,
                           benchmark::Counter::kIsRate);
}

void PhysicsFourWheelSubsteps(benchmark::State& state) {
    runSubsteps(state, 1);
}
void PhysicsTwoCarsSubstepsTogether(benchmark::State& state) {
    runSubsteps(state, 2);
}

void PhysicsAllocationsPer1000Steps(benchmark::State& state) {
    std::vector<Car> list;
    auto world = makeWorld(20, list);
    PhysicsWorld& physics = PhysicsWorld::of(*world);
    long long total = 0;
    for (auto _ : state) {
        const long long before = bench::allocations();
        for (int i = 0; i < 1000; ++i) physics.physicsStep(*world, 0.02f);
        total = bench::allocations() - before;
    }
    state.counters["allocations"] = static_cast<double>(total);
    std::printf("heap allocations in 1,000 steady-state steps of 20 cars: %lld (target 0)\n",
                total);
}

}  // namespace

BENCHMARK(PhysicsOneCarStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsTwentyCarWorldStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsFourWheelSubsteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsTwoCarsSubstepsTogether)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsAllocationsPer1000Steps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
