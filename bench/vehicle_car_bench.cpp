// Cost of one car's physics step with the vehicle kit on top of the wheel
// model: CarController (body state, engine, gearbox, brakes, steering and
// assists), its four Wheel components and the wheel contact model, on a
// flat pad at speed, with heap allocations counted over steady-state steps
// (the target is zero).
//
//   scripts/bench --benchmark_filter=VehicleCar
//   (or build/bench/vehicle_car_bench directly)

#include "common/game_setup.h"
#include "support/alloc_counter.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/scripted_car_control.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

struct CarWorld {
    engine::World world;
    Torvek::CarController* car = nullptr;
    Torvek::ScriptedCarControl control;

    explicit CarWorld(const char* templateName) {
        engine::Log::setStderr(false);
        app::registerAll();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::PhysicsWorld::of(world);
        engine::GameObject* pad = world.createObject("Pad");
        const float s = 5000;
        pad->addComponent<engine::MeshCollider>()->setMesh(
            {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 2, 1, 0, 3, 2});
        std::string why;
        engine::GameObject* proto = engine::Resources::loadTemplate(templateName, why);
        if (!proto) {
            std::fprintf(stderr, "%s: %s\n", templateName, why.c_str());
            return;
        }
        car = world.instantiate(*proto, engine::Vec3(0, 1, -4500), engine::rot::identity)
                  ->getComponent<Torvek::CarController>();
        car->SetCarControl(&control);
        // Warm up: settle, then accelerate into a gentle weave so every
        // branch of the step (shifts, steering, assists) has run once.
        control.AccelerationValue = 0.7f;
        for (int i = 0; i < 500; ++i) {
            control.HorizontalValue = (i / 100) % 2 ? 0.2f : -0.2f;
            world.frame(0.02f);
        }
    }
};

void runCarSteps(benchmark::State& state, CarWorld& w) {
    if (!w.car) {
        state.SkipWithError("no car");
        return;
    }
    long long steps = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        w.control.HorizontalValue = (steps / 100) % 2 ? 0.2f : -0.2f;
        w.world.frame(0.02f);  // one physics step per 0.02 s frame
        ++steps;
        // Keep the car on the pad: carry it back, speed kept, before the edge.
        engine::Transform& t = w.car->transform();
        const engine::Vec3 p = t.position();
        if (std::abs(p.z) > 4000 || std::abs(p.x) > 4000)
            t.setPosition(engine::Vec3(0, p.y, -4000));
    }
    const long long allocs = bench::allocations() - before;
    state.counters["allocations_per_step"] = steps ? double(allocs) / double(steps) : 0.0;
    state.counters["speed_kmh"] = w.car->CurrentSpeed() * 3.6;
    state.counters["grounded"] = w.car->VehicleIsGrounded() ? 1 : 0;
}

void BM_VehicleCarStep(benchmark::State& state) {
    static CarWorld w("cars/SportsCar");
    runCarSteps(state, w);
}
BENCHMARK(BM_VehicleCarStep)->Unit(benchmark::kMicrosecond);

// The same with traction control and anti-lock on every wheel.
void BM_VehicleCarStepTractionControl(benchmark::State& state) {
    static CarWorld w("cars/Supercar");
    runCarSteps(state, w);
}
BENCHMARK(BM_VehicleCarStepTractionControl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
