#pragma once
// A car's lamps: headlights the driver switches, brake lamps that follow the
// brake, reversing lamps that follow the reverse gear, and turn signals or
// hazards blinking in a routine. Every switching is repeated on an
// additional lighting when one is set (a coupled trailer's lamps).

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "kit/player/i_car_lighting.h"
#include "kit/presentation/light_object.h"

#include <vector>

namespace Torvek {

class CarController;
class TrailerController;

class CarLighting : public engine::Component, public ICarLighting {
public:
    /// Longest chain of additional lightings followed; a loop stops here too.
    static constexpr int kMaxChain = 8;

    float TurnsSwitchHalfRepeatTime = 0.5f;  ///< s a signal stays on, then off, per blink
    std::vector<engine::Ref<LightObject>> MainLights, LeftTurnLights, RightTurnLights, BrakeLights,
        ReverseLights;
    std::vector<engine::Ref<LightObject>> ActiveTurns;  ///< blinking now
    engine::Event<CarLightType, bool> OnSetActiveLight;

    CarController* Car() const { return car_.get(); }
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const { return additionalLighting_.get(); }
    void SetAdditionalLighting(CarLighting* lighting) { additionalLighting_.reset(lighting); }

    bool InBrake() const { return inBrake_; }
    bool MainLightsIsOn() const { return mainLightsIsOn_; }
    TurnsStates CurrentTurnsState() const { return currentTurnsState_; }

    void SwitchMainLights() override;
    void TurnsEnable(TurnsStates state) override;
    void SwithOffAllLights();
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    void TurnsDisable();

    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    template <class F>
    void ForChain(F&& f);
    void SetActiveOwn(CarLightType type, std::vector<engine::Ref<LightObject>>& lamps, bool value);
    void TurnsEnableOwn(TurnsStates state);
    void OnChangeGear(int gear);
    bool SceneIsDark() const;
    /// On a trailer: the coupled car's lamps drive these, the uncoupled
    /// trailer goes dark.
    void OnTrailerCarChanged(CarController* previous, CarController* next);
    engine::Routine DoTurnsEnable(TurnsStates state);

    engine::Ref<CarController> car_;
    engine::Subscription gearSub_;
    engine::Ref<TrailerController> trailer_;
    engine::Subscription trailerSub_;
    engine::Ref<CarLighting> additionalLighting_;
    bool inBrake_ = false;
    bool mainLightsIsOn_ = false;
    bool startLightsChecked_ = false;
    engine::RoutineId turnsCotoutine_;
    TurnsStates currentTurnsState_ = TurnsStates::Off;
};

}  // namespace Torvek
