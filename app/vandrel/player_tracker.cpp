/*
 * Each frame looks up the player's car, moves the collision subscription over if it has changed,
 * and adds speed times frame time to the distance. Totals belong to the tracker, not the car, so
 * they carry on across a change of car.
 */
#include "player_tracker.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/finish_line.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>

Torvek::CarController* PlayerTracker::Car() const {
    const Torvek::GameController* game = Torvek::GameController::Instance();
    return game ? game->PlayerCar1() : nullptr;
}

bool PlayerTracker::Finished() const {
    const Torvek::CarController* car = Car();
    if (!car || !world()) return false;
    for (const FinishLine* line : world()->findObjectsOfType<FinishLine>())
        if (line->Reached(car)) return true;
    return false;
}

// Leaves the old car, if it still exists, before joining the new one, so one car at most reports
// hits. Null just stops watching.
void PlayerTracker::Watch(Torvek::CarController* car) {
    if (Torvek::CarController* old = watched_.get())
        old->CollisionAction.unsubscribe(hitSubscription_);
    watched_.reset(car);
    if (!car) return;
    hitSubscription_ = car->CollisionAction.subscribe([this](Torvek::VehicleController*,
                                                             const engine::Collision& c) {
        const bool byCar =
            c.rigidBody && c.rigidBody->gameObject().getComponent<Torvek::VehicleController>();
        if (byCar)
            hardestCarHit_ = std::max(hardestCarHit_, engine::vec::magnitude(c.relativeVelocity));
    });
}

// The handler captures this, so it must be detached before the component goes away.
void PlayerTracker::onRemoved() {
    Watch(nullptr);
}

double PlayerTracker::SecondsToFirstFrame(std::chrono::steady_clock::time_point start) const {
    if (!firstFrame_) return -1;
    return std::chrono::duration<double>(*firstFrame_ - start).count();
}

void PlayerTracker::onFrame() {
    if (!firstFrame_) firstFrame_ = std::chrono::steady_clock::now();
    Torvek::CarController* car = Car();
    if (car != watched_.get()) Watch(car);
    // The negative start value makes this a latch: the first finish is kept, and the finish lines
    // are not searched again here.
    if (finishTime_ < 0 && world() && Finished()) finishTime_ = world()->time().time;
    const engine::RigidBody* body = car ? car->RB() : nullptr;
    if (!body || !world()) return;
    distance_ += engine::vec::magnitude(body->velocity()) * world()->time().deltaTime;
}
