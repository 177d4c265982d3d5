#pragma once
// The human driver. Every frame it turns keys, pad, mouse and the on-screen
// buttons into the six control values the car reads, fires one-shot
// commands at the car (gears, reset, trailer, lamps, camera view) and
// measures pointer drags for the chase camera. Frame order:
//   1. steering eases towards last frame's target (one frame late)
//   2. pointer drag: a touch that begins off the UI (phone), or the left
//      mouse button (desktop)
//   3. throttle and brake from "Vertical" or the pedal buttons
//   4. the steering target from the steering buttons or "Horizontal"
//   5. "Pitch"
//   6. car commands, hand brake and boost (only with a car)
//   7. lamp commands (only with lamps)

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "kit/player/initialize_player.h"
#include "kit/vehicle/i_car_control.h"

#include <vector>

namespace Torvek {

class ICarLighting;

class UserInput : public InitializePlayer, public ICarControl {
public:
    float HorizontalChangeSpeed = 10;   ///< 1/s, largest change of Horizontal per second
    float CameraRotateSensitivity = 1;  ///< ViewDelta per screen pixel

    // ICarControl, as last computed by the frame update.
    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return boost_; }

    engine::Vec2 PrevMousePos() const { return prevMousePos_; }  ///< screen pixels
    engine::Vec2 ViewDelta() const { return viewDelta_; }  ///< pointer movement × sensitivity
    bool ManualCameraRotation() const { return manualCameraRotation_; }
    float TargetHorizontal() const { return targetHorizontal_; }
    int FingerIDRotateCamera() const { return fingerIdRotateCamera_; }
    /// The car's lamps, when it has them.
    ICarLighting* CarLighting() const;

    /// Raised when the driver asks for the next camera view.
    engine::Event<> OnChangeViewAction;
    /// Every live driver input of the current world (World::current()), in
    /// creation order.
    static const std::vector<UserInput*>& Inputs();
    static const std::vector<UserInput*>& Inputs(engine::World& world);

    bool Initialize(VehicleController* car) override;
    void OnLeftTurn();
    void OnRightTurn();
    void OnAlarm();
    /// A UI element is under the screen point.
    bool IsPointerOverUIObject(engine::Vec2 position) const;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

protected:
    float pitch_ = 0;  ///< the raw "Pitch" axis

private:
    void SampleDrag();
    void UnbindButtons();

    float horizontal_ = 0;
    float acceleration_ = 0;
    float brakeReverse_ = 0;
    bool handBrake_ = false;
    bool boost_ = false;
    engine::Vec2 prevMousePos_{0, 0};
    engine::Vec2 viewDelta_{0, 0};
    bool manualCameraRotation_ = false;
    float targetHorizontal_ = 0;
    int fingerIdRotateCamera_ = 0;
    engine::Ref<engine::Component> carLighting_;

    engine::Event<> onDestroyAction_;

    // Click bindings made at the first frame, undone on removal.
    struct Binding {
        engine::Ref<engine::Component> button;
        engine::Subscription token;
    };
    std::vector<Binding> bindings_;
};

}  // namespace Torvek
