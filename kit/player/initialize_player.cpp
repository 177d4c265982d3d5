/*
 * Binds a player component to a vehicle, held both as a vehicle and, when it is one, as a car.
 * Each call replaces the whole binding, so a failed one clears the previous vehicle too.
 */
#include "kit/player/initialize_player.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_controller.h"

namespace Torvek {

bool InitializePlayer::Initialize(VehicleController* vehicle) {
    // A vehicle already on its way out counts as none.
    if (vehicle && (vehicle->destroyed() || vehicle->gameObject().destroyed())) vehicle = nullptr;
    vehicle_.reset(vehicle);
    car_.reset(dynamic_cast<CarController*>(vehicle));
    isInitialized_ = vehicle != nullptr;
    if (!isInitialized_) engine::Log::error("Error initialize player: Car is null");
    return isInitialized_;
}

void InitializePlayer::onFirstFrame() {
    // With no TargetVehicle a binding made earlier stays untouched.
    if (VehicleController* v = TargetVehicle.get()) Initialize(v);
}

void InitializePlayer::reflect(engine::Reflector& r) {
    r("TargetVehicle", TargetVehicle);
}

// The return type is qualified because inside the class the plain name means this method.
Torvek::GameController* InitializePlayer::GameController() {
    return Torvek::GameController::Instance();
}

}  // namespace Torvek
