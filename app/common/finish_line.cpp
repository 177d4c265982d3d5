#include "common/finish_line.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "kit/vehicle/vehicle_controller.h"

#include <fmt/format.h>

namespace app {

bool FinishLine::Reached(const Torvek::VehicleController* vehicle) const {
    if (!vehicle) return false;
    for (const auto& v : arrived_)
        if (v.get() == vehicle) return true;
    return false;
}

void FinishLine::onCreated() {
    // A level's field fits; more only grows the list once.
    arrived_.reserve(16);
}

void FinishLine::onVolumeEntered(engine::Collider& other) {
    auto* vehicle = other.gameObject().getComponentInParent<Torvek::VehicleController>();
    // A car made of several colliders enters once per collider: count it once.
    if (!vehicle || Reached(vehicle)) return;
    arrived_.emplace_back(vehicle);
    const double t = world() ? world()->time().time : 0.0;
    if (firstArrival_ < 0) firstArrival_ = t;
    engine::Log::info("[FinishLine] {0} reached the finish at {1:.2f} s",
                      vehicle->gameObject().name(), t);
}

}  // namespace app
