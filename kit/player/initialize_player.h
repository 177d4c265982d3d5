#pragma once
// Base of every player-side component that serves one vehicle: the rig's
// root, the driver input, the chase camera and the dashboard. `Initialize`
// binds it; a component placed in a scene by hand may instead name its
// vehicle in TargetVehicle and bind itself at its first frame.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Torvek {

class CarController;
class GameController;
class VehicleController;

class InitializePlayer : public engine::Component {
public:
    engine::Ref<VehicleController> TargetVehicle;  ///< bound at the first frame when set

    VehicleController* Vehicle() const { return vehicle_.get(); }
    /// The bound vehicle when it is a car.
    CarController* Car() const { return car_.get(); }
    /// The last Initialize received a vehicle.
    bool IsInitialized() const { return isInitialized_; }

    /// Binds to `vehicle`; overrides run this first. False without a vehicle.
    virtual bool Initialize(VehicleController* vehicle);

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;

protected:
    static Torvek::GameController* GameController();

private:
    engine::Ref<VehicleController> vehicle_;
    engine::Ref<CarController> car_;
    bool isInitialized_ = false;
};

}  // namespace Torvek
