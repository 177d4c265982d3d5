/*
 * Sets a trailer behind the player's car and couples the two during the physics steps. The step
 * that first finds the car, or finds a different one, only places the trailer; later steps wait
 * until the car reports this trailer as its nearest and then ask for the coupling. Steps that
 * bring neither add to the waiting time, and at the limit the component switches itself off.
 */
#include "game/props/couple_at_start.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/trailer_controller.h"

void CoupleAtStart::onFirstFrame() {
    trailer_.reset(gameObject().getComponent<Torvek::TrailerController>());
    if (!trailer_) {
        engine::Log::error("[{0}] CoupleAtStart without TrailerController", gameObject().name());
        setEnabled(false);
    }
}

void CoupleAtStart::PlaceBehind(Torvek::CarController& car) {
    Torvek::TrailerController& trailer = *trailer_;
    engine::Transform* hitch = car.TrailerConnectorPosition.get();
    engine::Transform* drawbar = trailer.TrailerConnectorPosition.get();
    if (!hitch || !drawbar) return;
    engine::Transform& t = transform();
    const engine::Transform& c = car.transform();
    // The rotation comes first, because the drawbar's offset below is turned by the trailer's new
    // rotation.
    t.setRotation(c.rotation());
    // Where the drawbar sits on the trailer, turned as the car is turned.
    const engine::Vec3 arm = t.rotation() * drawbar->localPosition();
    const engine::Vec3 back = c.rotation() * engine::Vec3(0, 0, -Gap);
    // Solved for the trailer's origin: facing along z with the hitch at z = 10, a drawbar 3 m
    // ahead of the origin and a Gap of 0.05, the origin goes to z = 6.95.
    t.setPosition(hitch->position() + back - arm);
    if (auto* rb = gameObject().getComponent<engine::RigidBody>()) {
        rb->setVelocity(engine::vec::zero);
        rb->setAngularVelocity(engine::vec::zero);
    }
}

void CoupleAtStart::onPhysicsStep() {
    if (coupled_ || !trailer_) return;
    engine::World* w = world();
    Torvek::GameController* game = w ? Torvek::GameController::Instance(*w) : nullptr;
    Torvek::CarController* car = game ? game->PlayerCar1() : nullptr;
    if (!car) return;  // the level has not picked the player's car yet
    if (car != car_.get()) {
        car_.reset(car);
        // A different car gets the full waiting time again.
        tried_ = 0;
        PlaceBehind(*car);
        return;  // the car feels the drawbar after the next physics step
    }
    // A trailer that is already on the car counts as done, and no coupling call is made.
    if (car->ConnectedTrailer() == trailer_.get()) {
        coupled_ = true;
        return;
    }
    if (!car->ConnectedTrailer() && car->NearestTrailer() == trailer_.get()) {
        car->TryConnectDisconnectTrailer();
        coupled_ = car->ConnectedTrailer() == trailer_.get();
        if (coupled_) engine::Log::info("[CoupleAtStart] {0} coupled", gameObject().name());
        return;
    }
    tried_ += w->time().fixedDeltaTime;
    if (tried_ >= kGiveUpTime) {
        engine::Log::error("[CoupleAtStart] {0} could not be coupled to {1}", gameObject().name(),
                           car->gameObject().name());
        setEnabled(false);
    }
}

void CoupleAtStart::reflect(engine::Reflector& r) {
    r("Gap", Gap);
}
