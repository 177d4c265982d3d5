/*
 * Exercises the prop components one or two at a time in a small World. The fixture registers the
 * physics, render and prop component types, and each test then builds its objects and either steps
 * whole frames or calls a contact, volume or control method directly. Motion is checked against
 * distances worked out from speed and time, with tolerances of a few frames. Tests that loop over
 * cases destroy their objects at the end of each pass, so one case can't disturb the next.
 */
#include "game/props/ai_destroy.h"
#include "game/props/collide_with_player.h"
#include "game/props/cull_fixer.h"
#include "game/props/curve_controller.h"
#include "game/props/move_car.h"
#include "game/props/move_rb.h"
#include "game/props/prop_components.h"
#include "game/props/rotator.h"
#include "game/props/sound_trigger.h"
#include "game/props/tractor_controller.h"
#include "game/props/wake_children.h"
#include "game/props/win_cracker_script.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;

class Props : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        registerPhysicsComponents();
        registerRenderComponents();
        registerPropComponents();
    }
    // Steps the nearest whole number of frames, so short times are rounded: at 60 Hz, 0.05 s is 3
    // frames and 0.03 s is 1.8, rounded to 2. Anything under half a frame steps nothing.
    void run(double seconds, float dt = 1.0f / 60.0f) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) w.frame(dt);
    }
    // Only the other object is filled in. That suits handlers that ask who touched them; one that
    // reads contact points or speeds would see the defaults.
    Collision touchBy(GameObject* other) {
        Collision c;
        c.gameObject = other;
        return c;
    }
    World w;
};

TEST_F(Props, TrafficDrivesAheadAtItsSpeed) {
    // The three movers are different types, so each case carries a captureless lambda that adds
    // its own and returns it as a Component pointer.
    struct Case {
        float speed;
        Component* (*add)(GameObject*);
    };
    const Case cases[] = {
        {15.0f, [](GameObject* o) -> Component* { return o->addComponent<Move_Car>(); }},
        {8.0f, [](GameObject* o) -> Component* { return o->addComponent<Move_Car1>(); }},
        {2.0f, [](GameObject* o) -> Component* { return o->addComponent<Move_Car2>(); }}};
    for (const Case& c : cases) {
        GameObject* car = w.createObject("Traffic");
        car->transform().setEulerAngles({0, 90, 0});  // facing +x
        c.add(car);
        const Vec3 start = car->transform().position();
        run(2.0);
        const Vec3 moved = car->transform().position() - start;
        // The tolerance is 0.05 s of driving, or three frames: at 15 m/s the car must be 30 m
        // along, give or take 0.75 m. Moving along x after the quarter turn shows that it follows
        // its own facing and not a world axis.
        EXPECT_NEAR(moved.x, 2.0f * c.speed, 0.05f * c.speed) << c.speed;
        EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
        // The cars all start at the origin, so this one has to be gone before the next is created.
        w.destroyImmediate(car);
    }
}

TEST_F(Props, HeldVehiclesWakeAfterTheStartUpHooks) {
    GameObject* holder = w.createObject("Traffic");
    GameObject* a = w.createObject("Van", &holder->transform());
    GameObject* b = w.createObject("Saloon", &holder->transform());
    a->setActive(false);
    b->setActive(false);
    holder->addComponent<WakeChildren>();
    // Adding the component wakes nobody by itself; the children come on during the first frame.
    EXPECT_FALSE(a->activeInHierarchy());
    run(1.0 / 60.0);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_TRUE(b->activeInHierarchy());
    // Once: a car switched off later (a level's finish hides cars) stays off.
    b->setActive(false);
    run(0.5);
    EXPECT_FALSE(b->activeSelf());
}

TEST_F(Props, RotatorTurnsAQuarterPerSecondWhateverTheFrameRate) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        GameObject* o = w.createObject("Turntable");
        auto* r = o->addComponent<Rotator>();
        r->rotationSpeed = 90.0f;
        r->directionRotation = RotationDirection::animateRotationY;
        run(1.0, dt);
        // One second at 90 degrees per second swings forward from +z to +x, whether it took 30, 60
        // or 144 frames. A fixed turn per frame would end somewhere else at each rate.
        const Vec3 f = o->transform().forward();
        EXPECT_NEAR(f.x, 1.0f, 0.02f) << dt;
        EXPECT_NEAR(f.z, 0.0f, 0.03f) << dt;
        w.destroyImmediate(o);
    }
}

TEST_F(Props, TheSinkRemovesAllButThePlayer) {
    GameObject* sink = w.createObject("Sink");
    auto* d = sink->addComponent<Ai_destroy>();
    GameObject* player = w.createObject("Car_0");
    player->setTag("Player");
    GameObject* rival = w.createObject("Rival");
    d->onContactBegan(touchBy(player));
    d->onContactBegan(touchBy(rival));
    // Removal may wait for the frame, so a few are stepped before looking.
    run(0.05);
    EXPECT_FALSE(player->destroyed());
    // Looked up by name, since the rival pointer must not be followed once its object has been
    // destroyed.
    EXPECT_EQ(w.find("Rival"), nullptr);
}

TEST_F(Props, TrafficDrivingIntoTheSinkIsGone) {
    // As on the farm track: a body the mover carries, a static pit ahead.
    GameObject* pit = w.createObject("Pit");
    pit->transform().setPosition({0, 0, 20});
    pit->addComponent<BoxCollider>()->setSize({6, 2, 2});
    pit->addComponent<Ai_destroy>();
    GameObject* van = w.createObject("Van");
    auto* body = van->addComponent<RigidBody>();
    // There is no ground here, and under gravity the van would drop away before it reached the
    // pit.
    body->setUseGravity(false);
    van->addComponent<BoxCollider>()->setSize({2, 2, 4});
    van->addComponent<Move_Car>();
    // At the 15 m/s of Move_Car the van has gone about 7.5 m by the first check, well short of the
    // pit at z = 20. Unhindered it would be at 30 m by the second, so it must have met the pit in
    // between.
    run(0.5);
    EXPECT_NE(w.find("Van"), nullptr);
    run(1.5);
    EXPECT_EQ(w.find("Van"), nullptr);
}

TEST_F(Props, AKnockedPropFliesBackAndUpWhateverItWeighs) {
    // A hundredfold difference in mass has to give the same speeds, which an impulse of fixed size
    // would not.
    for (float mass : {2.0f, 200.0f}) {
        GameObject* cone = w.createObject("Cone");
        auto* body = cone->addComponent<RigidBody>();
        body->setMass(mass);
        // Gravity would spoil the upward check: over the two frames after the touch it takes off
        // about 0.33 m/s, far more than the 0.05 allowed.
        body->setUseGravity(false);
        auto* knock = cone->addComponent<Collide_with_Player>();
        GameObject* rival = w.createObject("Rival");
        GameObject* player = w.createObject("Car_0");
        player->setTag("Player");
        run(0.05);
        knock->onContactBegan(touchBy(rival));
        run(0.03);
        EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-3f) << "a rival's touch does nothing";
        knock->onContactBegan(touchBy(player));
        run(0.03);
        EXPECT_NEAR(body->velocity().z, -4.0f, 0.05f) << mass;
        EXPECT_NEAR(body->velocity().y, 2.0f, 0.05f) << mass;
        w.destroyImmediate(cone);
        w.destroyImmediate(rival);
        w.destroyImmediate(player);
    }
}

TEST_F(Props, PingPongMoverTurnsAtTheEndsAndAZeroRunStaysPut) {
    GameObject* platform = w.createObject("Platform");
    // The body is kinematic, so the mover alone decides where the platform is.
    auto* body = platform->addComponent<RigidBody>();
    body->setKinematic(true);
    auto* m = platform->addComponent<MoveRB>();
    m->StartPosition = {0, 0, 0};
    m->EndPosition = {4, 0, 0};
    m->Speed = 2.0f;
    run(1.0);
    EXPECT_NEAR(platform->transform().position().x, 2.0f, 0.1f);
    // At 2 m/s the platform has now had time for 4.2 m, just past the 4 m run, so the target must
    // have switched back to the start.
    run(1.1);
    EXPECT_EQ(m->Target(), Vec3(0, 0, 0)) << "turned round at the end";
    run(1.0);
    // After 3.1 s it has covered 6.2 m: 4 m out and 2.2 m back, which leaves it at 1.8.
    EXPECT_NEAR(platform->transform().position().x, 1.8f, 0.1f) << "on its way back";

    GameObject* still = w.createObject("Still");
    still->addComponent<RigidBody>()->setKinematic(true);
    auto* s = still->addComponent<MoveRB>();
    // With both ends equal the direction has no length, and normalising it would give NaN. The
    // exact comparison below would fail on NaN, and it also shows the body being brought from the
    // origin to its start point.
    s->StartPosition = s->EndPosition = {1, 2, 3};
    run(1.0);
    EXPECT_EQ(still->transform().position(), Vec3(1, 2, 3));
}

TEST_F(Props, PingPongPointsAreInTheParentsSpace) {
    GameObject* parent = w.createObject("Track");
    parent->transform().setPosition({10, 0, 0});
    GameObject* gate = w.createObject("Gate", &parent->transform());
    gate->addComponent<RigidBody>()->setKinematic(true);
    auto* m = gate->addComponent<MoveRB>();
    m->StartPosition = {0, 1, 0};
    m->EndPosition = {0, 1, 5};
    run(0.05);
    // The parent stands at x = 10, so the local point (0, 1, 0) comes out as (10, 1, 0) in the
    // world.
    EXPECT_EQ(m->GlobalStart(), Vec3(10, 1, 0));
    EXPECT_EQ(m->GlobalEnd(), Vec3(10, 1, 5));
}

TEST_F(Props, CrackersLightForAnyoneAndBirdsOnlyForThePlayer) {
    GameObject* fx = w.createObject("Fireworks");
    fx->setActive(false);
    GameObject* gate = w.createObject("Gate");
    auto* crackers = gate->addComponent<WinCrackerScript>();
    crackers->WinCrackerParticle.emplace_back(fx);
    GameObject* rival = w.createObject("Rival");
    auto* rivalBody = rival->addComponent<BoxCollider>();
    // The rival has no Player tag, so lighting the fireworks here shows that the gate doesn't ask
    // who came through.
    crackers->onVolumeEntered(*rivalBody);
    EXPECT_TRUE(fx->activeSelf());

    GameObject* trees = w.createObject("Birds");
    auto* birds = trees->addComponent<Sound_trigger>();
    birds->onVolumeEntered(*rivalBody);  // no sources: nothing to play, nothing breaks
    SUCCEED();
}

TEST_F(Props, CullingLooksWideWhileThePictureKeepsItsView) {
    GameObject* cam = w.createObject("Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 50;
    GameObject* behind = w.createObject("Behind");
    // From a camera at the origin looking along +z this lies about 86 degrees off the axis, far
    // outside a 50 degree picture.
    behind->transform().setPosition({30, 0, 2});  // far off to the side, just ahead
    w.createObject("Fixer")->addComponent<cullFixer>();
    w.frame(1.0f / 60.0f);
    EXPECT_EQ(camera->fieldOfView, 50.0f);
    EXPECT_EQ(camera->cullFieldOfView, cullFixer::kCullFieldOfView);
    const Frustum wide = camera->frustum(16.0f / 9.0f);
    // Zero drops the separate culling angle, so the same call now gives the frustum of the picture
    // itself. Comparing the two on one box shows that the extra width comes from the culling angle
    // alone.
    camera->cullFieldOfView = 0;
    const Frustum narrow = camera->frustum(16.0f / 9.0f);
    const Aabb box = Aabb::fromCenterExtents({30, 0, 2}, {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(wide.isVisible(box));
    EXPECT_FALSE(narrow.isVisible(box));
}

TEST_F(Props, TheWorldBendsTowardTargetsThatFlip) {
    // As a scene file does: the fields are set before the creation hook runs.
    w.beginBatch();
    GameObject* o = w.createObject("Curve");
    auto* c = o->addComponent<CurveController>();
    c->EndX = 0.003f;
    c->EndY = 0.002f;
    c->TimeToChange = 6.0f;
    c->SpeedToChange = 0.5f;
    w.endBatch();
    w.frame(1.0f / 60.0f);
    EXPECT_LE(std::abs(c->startX), CurveController::kStartRange);
    // The first targets have opposite signs, sideways positive and vertical negative, so each
    // later flip can be told apart.
    EXPECT_EQ(c->TargetX, c->EndX);
    EXPECT_EQ(c->TargetY, -c->EndY);
    run(3.0);
    // The shader global must carry the current curvature and not the target. The tolerance is tiny
    // because the curvatures themselves are only thousandths.
    EXPECT_NEAR(RenderWorld::globalFloat("_CurvatureX"), c->CurveX, 1e-7f);
    // This takes the total to about 6.1 s, just past the first vertical flip at TimeToChange.
    run(3.1);
    EXPECT_EQ(c->TargetY, c->EndY) << "up and down flips every TimeToChange";
    EXPECT_EQ(c->TargetX, c->EndX) << "sideways waits four times longer";
    // Sideways flips after 4 × 6 = 24 s, and this run brings the total to about 24.1 s.
    run(18.0);
    EXPECT_EQ(c->TargetX, -c->EndX);
}

TEST_F(Props, TractorSteersAlwaysAndDrivesOnlyWithItsDriveFlags) {
    GameObject* tractor = w.createObject("Tractor");
    tractor->addComponent<RigidBody>();
    auto* t = tractor->addComponent<TractorController>();
    for (size_t k = 0; k < 4; ++k) {
        GameObject* wheel = w.createObject("Wheel" + std::to_string(k), &tractor->transform());
        t->wheelColliders[k] = wheel->addComponent<WheelCollider>();
        t->wheelMeshes[k] = w.createObject("Mesh" + std::to_string(k));
    }
    t->Steer(0.5f);
    t->Thrust(1.0f);
    // Steering scales to a lock of 40 degrees, so 0.5 gives 20 here and -1 gives -40 at the end.
    // Only wheels 0 and 1 turn; wheel 2, at the rear, stays straight.
    EXPECT_EQ(t->wheelColliders[0]->steerAngle(), 20.0f);
    EXPECT_EQ(t->wheelColliders[2]->steerAngle(), 0.0f);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t->wheelColliders[k]->motorTorque(), 100.0f) << k;
    t->frontWheelDrive = false;
    t->Thrust(1.0f);
    // This wheel still held 100 from the call before, so Thrust has to write zero to an undriven
    // axle and not just skip it.
    EXPECT_EQ(t->wheelColliders[0]->motorTorque(), 0.0f);
    EXPECT_EQ(t->wheelColliders[3]->motorTorque(), 100.0f);
    t->rearWheelDrive = false;
    t->Steer(-1.0f);
    t->Thrust(1.0f);
    // With both flags off no wheel may keep old torque, yet the check after this one shows that
    // steering still answers.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t->wheelColliders[k]->motorTorque(), 0.0f) << k;
    EXPECT_EQ(t->wheelColliders[1]->steerAngle(), -40.0f);
}

}  // namespace
