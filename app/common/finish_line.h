#pragma once
// Marks the end of a level's route: a trigger volume that remembers which
// vehicles have driven into it. It decides nothing about the race; the run
// report reads it to tell whether the player's car got there.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace Torvek {
class VehicleController;
}

namespace app {

class FinishLine : public engine::Component {
public:
    /// The vehicle has entered this volume at least once.
    bool Reached(const Torvek::VehicleController* vehicle) const;
    /// s of game time of the first arrival; −1 before anyone arrives.
    double FirstArrivalTime() const { return firstArrival_; }

    void onCreated() override;
    void onVolumeEntered(engine::Collider& other) override;

private:
    std::vector<engine::Ref<Torvek::VehicleController>> arrived_;
    double firstArrival_ = -1;
};

}  // namespace app
