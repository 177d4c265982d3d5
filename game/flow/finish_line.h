#pragma once
// Marks the end of a level's route: a trigger volume that remembers which
// vehicles have driven into it, in the order and at the time they came. It
// decides nothing about the race; the race standings and the run report
// read it.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace Torvek {
class VehicleController;
}

class FinishLine : public engine::Component {
public:
    /// The vehicle has entered this volume at least once.
    bool Reached(const Torvek::VehicleController* vehicle) const;
    /// 0 for the first to arrive; −1 for a vehicle not arrived yet.
    int ArrivalIndex(const Torvek::VehicleController* vehicle) const;
    /// s of game time of the vehicle's arrival; −1 before it arrives.
    double ArrivalTime(const Torvek::VehicleController* vehicle) const;
    /// s of game time of the first arrival; −1 before anyone arrives.
    double FirstArrivalTime() const { return firstArrival_; }
    int ArrivedCount() const { return static_cast<int>(arrived_.size()); }

    void onCreated() override;
    void onVolumeEntered(engine::Collider& other) override;

private:
    struct Arrival {
        engine::Ref<Torvek::VehicleController> vehicle;
        double time;  ///< s of game time
    };
    std::vector<Arrival> arrived_;
    double firstArrival_ = -1;
};
