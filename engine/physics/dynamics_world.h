#pragma once
// Internal to engine/physics: Bullet's dynamics world with the parts of its
// step that redo work for nothing done once. Every body comes out of a step
// with the bits Bullet's own world gives it, as long as it is made without
// Bullet's extra low-speed damping (the backend's bodies are).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace engine::detail {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

    /// The velocity factors of the last step's damping, per moving body:
    /// what btRigidBody::applyDamping works out with two powers every step
    /// from inputs that seldom change. For tests.
    struct Damping {
        bool kept = false;        ///< worked out at least once
        uint32_t linearBits = 0;  ///< the damping and step the factors are for
        uint32_t angularBits = 0;
        uint32_t stepBits = 0;
        float linearFactor = 1;  ///< (1 − linear damping)^step
        float angularFactor = 1;
    };
    const std::vector<Damping>& damping() const { return damping_; }

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

protected:
    /// Damping and the predicted pose, as Bullet's, with the damping's
    /// factors kept while the body's damping and the step stay the same.
    void predictUnconstraintMotion(btScalar timeStep) override;
    /// Bullet predicts every body's next pose here only to see whether it
    /// moves far enough for a swept test; a body with no swept test
    /// (no motion threshold) skips that prediction.
    void createPredictiveContacts(btScalar timeStep) override;
    /// Bullet's walk over every object for the kinematic bodies' velocities,
    /// over the rigid bodies only: the level's static pieces are most of
    /// the objects and none of them is a rigid body.
    void saveKinematicState(btScalar timeStep) override;

private:
    void damp(int index, btRigidBody& body, btScalar timeStep);

    std::vector<Damping> damping_;           ///< by place in m_nonStaticRigidBodies
    std::vector<btRigidBody*> rigidBodies_;  ///< every rigid body in the world
};

}  // namespace engine::detail
