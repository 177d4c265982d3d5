/*
 * Works out two world-space ends once in the first frame, then moves the object toward the current
 * one each physics step. Arrival is noticed at the start of a step, which swaps the target and
 * sets off in that same step. The ends are not worked out again if the parent moves later.
 */
#include "game/props/move_rb.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"

void MoveRB::reflect(engine::Reflector& r) {
    r("StartPosition", StartPosition)("EndPosition", EndPosition)("Speed", Speed);
    r("UseRBMovePosition", UseRBMovePosition);
}

void MoveRB::onFirstFrame() {
    body_.reset(gameObject().getComponent<engine::RigidBody>());
    if (!body_) {
        engine::Log::error("[MoveRB] {0} has no RigidBody", gameObject().name());
        setEnabled(false);
        return;
    }
    if (const engine::Transform* parent = transform().parent()) {
        globalStart_ = parent->transformPoint(StartPosition);
        globalEnd_ = parent->transformPoint(EndPosition);
    } else {
        globalStart_ = StartPosition;
        globalEnd_ = EndPosition;
    }
    transform().setPosition(globalStart_);
    target_ = globalEnd_;
}

engine::Vec3 MoveRB::position() const {
    return transform().position();
}

void MoveRB::onPhysicsStep() {
    engine::RigidBody* body = body_.get();
    if (!body) return;
    const engine::Vec3 here = position();
    const engine::Vec3 gap = target_ - here;
    if (glm::dot(gap, gap) < kArrivedSq)
        target_ = target_ == globalStart_ ? globalEnd_ : globalStart_;
    const engine::Vec3 d = target_ - here;
    const float left = engine::vec::magnitude(d);
    const float step = Speed * world()->time().fixedDeltaTime;
    // At 10 m/s and a 0.02 s step, step is 0.2 m: with 0.15 m left the object lands on the target
    // instead of passing it, with 2 m left it covers a tenth of the gap. The zero test keeps the
    // division valid.
    const engine::Vec3 next = left <= step || left <= 0.0f ? target_ : here + d * (step / left);
    if (UseRBMovePosition)
        body->movePosition(next);
    else
        transform().setPosition(next);
}
