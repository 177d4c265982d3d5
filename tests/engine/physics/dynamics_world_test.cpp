// The engine's dynamics world skips work in Bullet's step; every body must
// still come out of each step with the bits Bullet's own world gives it.

#include "engine/physics/dynamics_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::detail::DynamicsWorld;

namespace {

constexpr float kStep = 0.02f;

/// One world with its parts and bodies; built the same way for either kind.
struct Scene {
    // Bullet's world keeps plain pointers to these parts and owns none of them. Members are
    // destroyed in reverse order, so the world must stay declared after the configuration,
    // dispatcher, broadphase and solver.
    std::unique_ptr<btDefaultCollisionConfiguration> config =
        std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher =
        std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btBoxShape> groundShape = std::make_unique<btBoxShape>(btVector3(50, 1, 50));
    std::unique_ptr<btBoxShape> boxShape =
        std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    std::unique_ptr<btCollisionObject> ground = std::make_unique<btCollisionObject>();
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit Scene(bool ours) {
        if (ours)
            world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
        else
            world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                              solver.get(), config.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        ground->setCollisionShape(groundShape.get());
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // The ground is given the static group and a mask of everything but static objects, so it
        // meets the moving boxes.
        world->addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Three moving boxes with their own damping, thrown and spinning.
        for (int i = 0; i < 3; ++i) {
            btVector3 inertia;
            boxShape->calculateLocalInertia(10, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(10, nullptr, boxShape.get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(float(i) * 3, 2.0f + float(i), 0));
            auto b = std::make_unique<btRigidBody>(info);
            // Damping grows with the index: body 1 gets 0.1 linear and 0.2 angular, the numbers
            // the damping factor test starts from.
            b->setDamping(0.05f * float(i + 1), 0.1f * float(i + 1));
            b->setLinearVelocity(btVector3(1.5f, 0.5f * float(i), -2.0f));
            b->setAngularVelocity(btVector3(0.3f, 2.0f, -1.0f * float(i)));
            // Without this Bullet could put a resting box to sleep, and the later steps would
            // compare bodies that no longer move.
            b->forceActivationState(DISABLE_DEACTIVATION);
            world->addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        // A kinematic box, moved by hand: Bullet works its velocity out.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, boxShape.get());
        info.m_startWorldTransform.setOrigin(btVector3(-4, 0.5f, 0));
        auto k = std::make_unique<btRigidBody>(info);
        k->setCollisionFlags(k->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        k->forceActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(k.get());
        // The kinematic box must be added last, because kinematic() returns the last body.
        bodies.push_back(std::move(k));
    }
    // The world still points at the bodies here, so they are taken out before the members are
    // destroyed. A case may already have removed one, hence the check.
    ~Scene() {
        for (auto& b : bodies)
            if (b->isInWorld()) world->removeRigidBody(b.get());
        world->removeCollisionObject(ground.get());
    }

    btRigidBody& kinematic() { return *bodies.back(); }

    // Moves the kinematic box by 0.05 in x and by 0 to 0.06 in z, depending on the step, so the
    // velocity worked out from its motion keeps changing. The move must come before the simulation
    // step that picks it up.
    void step(int i) {
        btTransform t = kinematic().getWorldTransform();
        t.setOrigin(t.getOrigin() + btVector3(0.05f, 0, 0.01f * float(i % 7)));
        kinematic().setWorldTransform(t);
        // With zero as the maximum number of sub-steps, Bullet takes the time given as one single
        // step, with no left-over time carried to the next call.
        world->stepSimulation(kStep, 0, kStep);
    }
};

// Compares x, y and z and leaves out the fourth float that btVector3 carries as filler. Comparing
// bytes also tells -0 from 0.
bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0;
}

/// Why the first difference arose, or empty when every body matches.
std::string compare(Scene& a, Scene& b) {
    // Bodies are matched by index, which works because both scenes add them in the same order.
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        const btRigidBody& x = *a.bodies[i];
        const btRigidBody& y = *b.bodies[i];
        const std::string which = "body " + std::to_string(i);
        if (!sameBits(x.getWorldTransform().getOrigin(), y.getWorldTransform().getOrigin()))
            return which + " position";
        for (int r = 0; r < 3; ++r)
            if (!sameBits(x.getWorldTransform().getBasis()[r], y.getWorldTransform().getBasis()[r]))
                return which + " rotation";
        if (!sameBits(x.getLinearVelocity(), y.getLinearVelocity())) return which + " velocity";
        if (!sameBits(x.getAngularVelocity(), y.getAngularVelocity()))
            return which + " angular velocity";
        if (x.getHitFraction() != y.getHitFraction()) return which + " hit fraction";
    }
    return {};
}

// A change is run once on each world, so it must depend on nothing but the scene and step it is
// given; otherwise the two would part for reasons of its own.
struct Case {
    const char* what;
    /// Done to both worlds before the given step.
    std::function<void(Scene&, int step)> change;
};

}  // namespace

TEST(DynamicsWorld, StepsEveryBodyToTheBitsOfBulletsOwnWorld) {
    const Case cases[] = {
        {"left alone", [](Scene&, int) {}},
        {"damping changed mid-run",
         [](Scene& s, int i) {
             if (i == 40) s.bodies[1]->setDamping(0.6f, 0.02f);
             if (i == 80) s.bodies[1]->setDamping(0.0f, 0.0f);
         }},
        {"a fast body with a swept test",
         [](Scene& s, int i) {
             // At 60 units per second the box covers 1.2 units in a step, far over the motion
             // threshold of 0.01, so the swept test comes into play.
             if (i != 10) return;
             s.bodies[0]->setCcdMotionThreshold(0.01f);
             s.bodies[0]->setCcdSweptSphereRadius(0.2f);
             s.bodies[0]->setLinearVelocity(btVector3(0, -60, 0));
         }},
        {"a body taken out and put back",
         [](Scene& s, int i) {
             // Body 2 is out for steps 30 to 49 and body 0 for step 70 alone, each removed through
             // a different call. Bullet fills the gap in its list with the last entry, so bodies
             // change places, and anything kept by list position has to follow.
             if (i == 30) s.world->removeRigidBody(s.bodies[2].get());
             if (i == 50) s.world->addRigidBody(s.bodies[2].get());
             if (i == 70) s.world->removeCollisionObject(s.bodies[0].get());
             if (i == 71) s.world->addRigidBody(s.bodies[0].get());
         }},
        {"the kinematic body asleep, then woken",
         [](Scene& s, int i) {
             // The box's transform is still moved by step() while it sleeps, from step 20 to step
             // 59.
             if (i == 20) s.kinematic().forceActivationState(ISLAND_SLEEPING);
             if (i == 60) s.kinematic().forceActivationState(DISABLE_DEACTIVATION);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new pair of worlds, so changes made by one case do not reach the next.
        Scene bullet(false), ours(true);
        for (int i = 0; i < 120; ++i) {
            c.change(bullet, i);
            c.change(ours, i);
            bullet.step(i);
            ours.step(i);
            // Comparing after every step makes a failure name the first step at which the worlds
            // part, before the difference spreads to other bodies.
            const std::string diff = compare(bullet, ours);
            ASSERT_TRUE(diff.empty()) << diff << " differs after step " << i;
        }
    }
}

TEST(DynamicsWorld, DampingFactorsFollowTheBodysDamping) {
    Scene s(true);
    // The cast holds because Scene(true) builds its world as a DynamicsWorld.
    auto& world = static_cast<DynamicsWorld&>(*s.world);
    s.step(0);
    ASSERT_GE(world.damping().size(), 3u);
    // The factor is what remains of the velocity after one step: damping 0.1 over 0.02 s gives 0.9
    // to the power 0.02, about 0.9979.
    EXPECT_EQ(world.damping()[1].linearFactor, btPow(1.0f - 0.1f, kStep));
    EXPECT_EQ(world.damping()[1].angularFactor, btPow(1.0f - 0.2f, kStep));
    // A new damping is taken at the next step, not the one kept.
    s.bodies[1]->setDamping(0.5f, 0.25f);
    s.step(1);
    EXPECT_EQ(world.damping()[1].linearFactor, btPow(1.0f - 0.5f, kStep));
    EXPECT_EQ(world.damping()[1].angularFactor, btPow(1.0f - 0.25f, kStep));
    // So is another step length.
    s.world->stepSimulation(0.01f, 0, 0.01f);
    // The factor depends on the step length as well as the damping: 0.5 to the power 0.01 is about
    // 0.9931, against 0.9862 for the longer step.
    EXPECT_EQ(world.damping()[1].linearFactor, btPow(1.0f - 0.5f, 0.01f));
}
