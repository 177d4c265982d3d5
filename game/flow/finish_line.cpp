/*
 * Keeps the arrival list that standings are read from. onVolumeEntered appends a vehicle once,
 * with the game time, and nothing removes entries, so a vehicle's index is its arrival rank and
 * stays fixed. The queries all search this list.
 */
#include "game/flow/finish_line.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "kit/vehicle/vehicle_controller.h"

int FinishLine::ArrivalIndex(const Torvek::VehicleController* vehicle) const {
    if (!vehicle) return -1;
    for (size_t k = 0; k < arrived_.size(); ++k)
        if (arrived_[k].vehicle.get() == vehicle) return static_cast<int>(k);
    return -1;
}

bool FinishLine::Reached(const Torvek::VehicleController* vehicle) const {
    return ArrivalIndex(vehicle) >= 0;
}

double FinishLine::ArrivalTime(const Torvek::VehicleController* vehicle) const {
    const int k = ArrivalIndex(vehicle);
    return k < 0 ? -1.0 : arrived_[static_cast<size_t>(k)].time;
}

void FinishLine::onCreated() {
    // A level's field fits; more only grows the list once.
    arrived_.reserve(16);
}

void FinishLine::onVolumeEntered(engine::Collider& other) {
    // The collider may sit on a child part, so the vehicle is looked up through the parents.
    // Anything that belongs to no vehicle is ignored.
    auto* vehicle = other.gameObject().getComponentInParent<Torvek::VehicleController>();
    // A car made of several colliders enters once per collider: count it once.
    if (!vehicle || Reached(vehicle)) return;
    const double t = world() ? world()->time().time : 0.0;
    arrived_.push_back({engine::Ref<Torvek::VehicleController>(vehicle), t});
    // A negative value means nobody has arrived, so later arrivals leave the first time alone.
    if (firstArrival_ < 0) firstArrival_ = t;
    engine::Log::info("[FinishLine] {0} reached the finish at {1:.2f} s",
                      vehicle->gameObject().name(), t);
}
