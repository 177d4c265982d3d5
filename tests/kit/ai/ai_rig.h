#pragma once
// Small worlds for the AI drivers' tests: a flat floor, routes built in code
// and cars whose speed the test sets. The car's own driving step is off, so
// a case sees exactly the control values a driver writes for a given place,
// heading and speed, with nothing else moving. Fixed 0.02 s steps, one per
// frame.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/test_chassis.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "kit/ai/ai_path.h"
#include "kit/ai/base_ai_config_asset.h"
#include "kit/vehicle/car_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace aitest {

using engine::Vec3;

/// A car that keeps the speed the test gives it and drives nothing itself.
class CarStub : public Torvek::CarController {
public:
    void SetSpeed(float v) { currentSpeed_ = v; }
    void onPhysicsStep() override {}
};

struct Mark {
    Vec3 position;
    float left = 3;    ///< m
    float right = 4;   ///< m
    float speed = 40;  ///< m/s
};

/// Marks every 10 m along +z on x = 0, from z = 0 to `length`.
inline std::vector<Mark> straightMarks(float length, float speed = 40, float left = 3,
                                       float right = 4) {
    std::vector<Mark> marks;
    for (float z = 0; z <= length + 1e-3f; z += 10)
        marks.push_back({{0, 0, z}, left, right, speed});
    return marks;
}

/// A looped 100 m by 20 m rectangle, 240 m round: up x = 0 from z = 0 to
/// 100, across, and back down x = −20. Between 10 and 90 m along it the
/// route is the straight line (0, 0, d), its direction +z.
inline std::vector<Mark> lapMarks(float speed = 40, float left = 3, float right = 4) {
    std::vector<Mark> marks = straightMarks(100, speed, left, right);
    marks.push_back({{-10, 0, 100}, left, right, speed});
    for (float z = 100; z >= -1e-3f; z -= 10) marks.push_back({{-20, 0, z}, left, right, speed});
    marks.push_back({{-10, 0, 0}, left, right, speed});
    return marks;
}

class AIRig {
public:
    AIRig() {
        engine::Log::setStderr(false);
        engine::PhysicsWorld::of(world);
        physics_test::addGround(world);
        bodyMesh_ = std::make_unique<engine::MeshAsset>(
            engine::makeBox(kBodySize, engine::colorFromHex(0x808080)));
    }

    /// The car body's box, m; its bounds give the ray origins.
    static constexpr Vec3 kBodySize{1.8f, 1.2f, 4.2f};

    Torvek::AIPath* addRoute(const std::vector<Mark>& marks, bool looped,
                             Torvek::GameBalance::BaseAIConfigAsset* config = nullptr,
                             const std::string& name = "Route") {
        engine::GameObject* route = world.createObject(name);
        world.beginBatch();
        auto* path = route->addComponent<Torvek::AIPath>();
        path->LoopedPath = looped;
        path->AIConfigAsset.reset(config);
        for (size_t i = 0; i < marks.size(); ++i) {
            engine::GameObject* m =
                world.createObject("WP" + std::to_string(i), &route->transform());
            m->transform().setPosition(marks[i].position);
            path->Waypoints.emplace_back(&m->transform(), marks[i].left, marks[i].right,
                                         marks[i].speed);
        }
        world.endBatch();
        return path;
    }

    /// A car at `at` turned `yaw` degrees about up (negative turns it left),
    /// with a box body on its object. No control is bound yet.
    CarStub* addCar(const Vec3& at, float yaw = 0, const std::string& name = "Car") {
        world.beginBatch();
        engine::GameObject* root = world.createObject(name);
        root->transform().setPositionAndRotation(at, engine::rot::euler(0, yaw, 0));
        engine::GameObject* body = world.createObject("Body", &root->transform());
        body->transform().setLocalPosition(Vec3(0, kBodySize.y / 2, 0));
        body->addComponent<engine::MeshRenderer>()->mesh.reset(bodyMesh_.get());
        auto* car = root->addComponent<CarStub>();
        world.endBatch();
        return car;
    }

    /// A driver of type T on `car`, its fields set before its first step.
    template <class T>
    T* addDriver(CarStub& car, Torvek::GameBalance::BaseAIConfigAsset* config) {
        T* ai = car.gameObject().addComponent<T>();
        ai->AIConfigAsset.reset(config);
        return ai;
    }

    template <class A>
    A* makeAsset() {
        assets_.push_back(std::make_unique<A>());
        return static_cast<A*>(assets_.back().get());
    }

    /// A box on the obstacle layer, static or on a kinematic body.
    engine::GameObject* addObstacle(const Vec3& at, const Vec3& size, bool withBody,
                                    int layer = 8) {
        world.beginBatch();
        engine::GameObject* o = world.createObject("Obstacle");
        o->setLayer(layer);
        o->transform().setPosition(at);
        if (withBody) o->addComponent<engine::RigidBody>()->setKinematic(true);
        o->addComponent<engine::BoxCollider>()->setSize(size);
        world.endBatch();
        return o;
    }

    void step(int n = 1) { physics_test::step(world, n); }
    float time() const { return static_cast<float>(world.time().time); }

private:
    // Declared before the world so they outlive its objects.
    std::unique_ptr<engine::MeshAsset> bodyMesh_;
    std::vector<std::unique_ptr<engine::Asset>> assets_;

public:
    engine::World world;
};

}  // namespace aitest
