// The cars' wheels stepped on several threads give the same bits as on one.

#include "engine/core/log.h"
#include "engine/core/worker_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace engine;
using namespace physics_test;

namespace {

// The driven cars take places 0 to 5 in Scene::cars. The pair on the plank follow at kCars and
// kCars + 1, where drive() looks for them, and the car on its roof comes last, so the build order
// must stay in step with this count.
constexpr int kCars = 6;
constexpr int kSteps = 500;

// Cars driving and steering apart, two of them parked across one loose
// plank (each car's wheels push it, and each reads its motion), crates to
// hit, and a car on its roof whose wheels find nothing.
struct Scene {
    World world;
    std::vector<TestCar> cars;
    // Plain pointers into `world`, in the order hash() reads them: plank, five crates, then the
    // cars' bodies. run() counts on the plank being at index 0.
    std::vector<RigidBody*> bodies;

    explicit Scene(int workers) {
        PhysicsWorld::of(world).setWorkerThreads(workers);
        addGround(world);
        for (int i = 0; i < kCars; ++i) {
            const Quat heading = glm::angleAxis(0.4f * i, Vec3(0, 1, 0));
            cars.push_back(addTestCar(world, Vec3(-15.0f + 6.0f * i, 0.5f, 0), heading));
        }
        GameObject* plank = world.createObject("Plank");
        plank->transform().setPosition(Vec3(0, 0.1f, 40.0f));
        auto* plankBody = plank->addComponent<RigidBody>();
        plankBody->setMass(400.0f);
        plank->addComponent<BoxCollider>()->setSize(Vec3(3.0f, 0.2f, 12.0f));
        bodies.push_back(plankBody);
        // The plank reaches from z = 34 to 46 with its top at 0.2 m, so both cars stand wholly on
        // it, their axles at 35.15 and 37.85 and at 42.15 and 44.85.
        for (float z : {36.5f, 43.5f}) cars.push_back(addTestCar(world, Vec3(0, 0.75f, z)));
        const Quat upsideDown = glm::angleAxis(3.14159265f, Vec3(0, 0, 1));
        cars.push_back(addTestCar(world, Vec3(20.0f, 1.5f, 40.0f), upsideDown));
        for (int i = 0; i < 5; ++i) {
            GameObject* o = world.createObject("Crate");
            o->transform().setPosition(Vec3(-6.0f + 3.0f * i, 0.6f, 22.0f + 0.5f * i));
            auto* rb = o->addComponent<RigidBody>();
            rb->setMass(40.0f);
            o->addComponent<BoxCollider>();
            bodies.push_back(rb);
        }
        for (const TestCar& c : cars) bodies.push_back(c.body);
    }

    void drive(int step) {
        for (int i = 0; i < kCars; ++i) {
            TestCar& c = cars[i];
            c.setMotor(step < 300 ? 250.0f + 40.0f * i : 0.0f);
            c.setBrake(step > 380 ? 600.0f : 0.0f);
            const float steer = 15.0f * std::sin(step * 0.02f + i);
            c.wheels[0]->setSteerAngle(steer);
            c.wheels[1]->setSteerAngle(steer);
        }
        // The parked pair rock the plank: one pulls forward, one backs off.
        cars[kCars].setMotor(step % 100 < 50 ? 200.0f : 0.0f);
        // Periods of 100 and 80 steps drift against one another, so both motors, one or neither
        // may be on; the pattern repeats after 400 steps.
        cars[kCars + 1].setMotor(step % 80 < 40 ? -150.0f : 0.0f);
    }

    // Folds the state into one number by an exclusive or and a wrapping multiply per float. The
    // result depends on the order of the values, so the scenes compared must be built alike.
    uint64_t hash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](float f) {
            // The bit pattern goes in, not the value: 0.0 and -0.0 hash differently although ==
            // calls them equal.
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        };
        for (RigidBody* b : bodies) {
            const Vec3 p = b->transform().position();
            const Quat q = b->transform().rotation();
            const Vec3 v = b->velocity(), w = b->angularVelocity();
            for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z})
                mix(f);
        }
        for (const TestCar& c : cars)
            for (const WheelCollider* w : c.wheels) {
                mix(w->angularVelocity());
                mix(w->compression());
                Vec3 p;
                Quat q;
                w->getWorldPose(p, q);
                for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(f);
            }
        return h;
    }
};

// Plays a fresh scene to its end and returns the final hash. With `everyFifty` given, the hashes
// after steps 49, 99 and so on up to 499 go there too, the last one equal to the return value.
uint64_t run(int workers, std::vector<uint64_t>* everyFifty = nullptr) {
    auto s = std::make_unique<Scene>(workers);
    EXPECT_EQ(PhysicsWorld::of(s->world).workerThreads(), workers);
    for (int i = 0; i < kSteps; ++i) {
        s->drive(i);
        s->world.frame(0.02f);
        if (everyFifty && i % 50 == 49) everyFifty->push_back(s->hash());
    }
    // The run did something: the cars drove off, the plank moved.
    EXPECT_GT(vec::magnitude(s->cars[0].root->transform().position() - Vec3(-15.0f, 0.5f, 0)),
              10.0f);
    EXPECT_GT(vec::magnitude(s->bodies[0]->velocity()) +
                  vec::magnitude(s->bodies[0]->transform().position() - Vec3(0, 0.1f, 40.0f)),
              1e-4f);
    return s->hash();
}

}  // namespace

TEST(VehicleWorkers, AnyWorkerCountGivesTheSameBitsAsNone) {
    Log::setStderr(false);
    std::vector<uint64_t> alone;
    const uint64_t reference = run(0, &alone);
    for (int workers : {1, 2, 3, 7}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::vector<uint64_t> shared;
        EXPECT_EQ(run(workers, &shared), reference);
        // Step by step too, not only where the run ends up.
        EXPECT_EQ(shared, alone);
    }
}

TEST(VehicleWorkers, ChangingTheCountMidRaceKeepsTheRun) {
    Log::setStderr(false);
    const uint64_t reference = run(0);
    Scene s(3);
    for (int i = 0; i < kSteps; ++i) {
        // Gives 0, 2, 4, 0 and 2 workers at steps 0, 100, 200, 300 and 400, set between frames.
        // The 3 the scene was built with is replaced before the first frame.
        if (i % 100 == 0) PhysicsWorld::of(s.world).setWorkerThreads((i / 100) % 3 * 2);
        s.drive(i);
        s.world.frame(0.02f);
    }
    EXPECT_EQ(s.hash(), reference);
}

TEST(VehicleWorkers, WorkerCountIsClampedAndReadFromTheEnvironment) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::of(world);
    physics.setWorkerThreads(-2);
    EXPECT_EQ(physics.workerThreads(), 0);
    physics.setWorkerThreads(1000);
    EXPECT_EQ(physics.workerThreads(), 64);

    struct Case {
        const char* value;
        int expected;  ///< -1: what the device's cores suggest
    };
    // Text is accepted whole or refused: 3x gives 0, not 3. A number out of range is refused too,
    // so 65 gives 0, while setWorkerThreads(1000) above is clamped to 64.
    const Case cases[] = {{"0", 0},   {"5", 5},  {"auto", -1}, {"", 0},
                          {"two", 0}, {"-1", 0}, {"3x", 0},    {"65", 0}};
    Log::setStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("VANDREL_PHYSICS_WORKERS=") + c.value);
        // The variable belongs to the whole process, so it is set before the world that should
        // pick it up is made, and removed at the end so that later tests do not inherit the last
        // case.
        setenv("VANDREL_PHYSICS_WORKERS", c.value, 1);
        World w;
        EXPECT_EQ(PhysicsWorld::of(w).workerThreads(),
                  c.expected >= 0 ? c.expected : WorkerPool::defaultWorkers());
    }
    unsetenv("VANDREL_PHYSICS_WORKERS");
    World plain;
    EXPECT_EQ(PhysicsWorld::of(plain).workerThreads(), 0);
}
