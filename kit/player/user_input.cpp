/*
 * Samples the input once a frame into stored values, which the car reads through the ICarControl
 * accessors. Initialize ties the component to a vehicle, finds its lamps and may make this the
 * car's control source. It has to come before the first frame for the touch buttons to work, since
 * they are bound there only when a car or lamps are already known. One-shot commands skip the
 * stored values and go straight to the car or its lamps. A list per world holds the live inputs,
 * from creation to removal.
 */
#include "kit/player/user_input.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "kit/core/action_extentions.h"
#include "kit/core/extensions.h"
#include "kit/player/custom_button.h"
#include "kit/player/game_controller.h"
#include "kit/player/i_car_lighting.h"
#include "kit/player/mobile_ui.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_controller.h"

#include <algorithm>

namespace Torvek {

namespace {

// One world's driver inputs, in creation order.
struct InputList {
    // Plain pointers that own nothing: onCreated adds each one and onRemoved erases it.
    std::vector<UserInput*> inputs;
};

// Inputs() returns a reference, so it needs a lasting empty list for the case of no current world.
const std::vector<UserInput*> kNoInputs;

// An empty reference counts as not pressed, so a panel may leave buttons out.
bool pressed(const engine::Ref<CustomButton>& b) {
    const CustomButton* c = b.get();
    return c && c->Pressed();
}

bool pointerInside(const engine::Ref<CustomButton>& b) {
    const CustomButton* c = b.get();
    return c && c->IsPointerInside();
}

}  // namespace

const std::vector<UserInput*>& UserInput::Inputs() {
    engine::World* w = engine::World::current();
    return w ? Inputs(*w) : kNoInputs;
}

const std::vector<UserInput*>& UserInput::Inputs(engine::World& world) {
    return world.service<InputList>().inputs;
}

// The lamps are held as a plain component and cast on each call; callers must test the result for
// null.
ICarLighting* UserInput::CarLighting() const {
    return dynamic_cast<ICarLighting*>(carLighting_.get());
}

bool UserInput::Initialize(VehicleController* car) {
    InitializePlayer::Initialize(car);
    if (CarController* c = Car()) {
        // Cleared before the search, so that rebinding to a car without lamps does not keep the
        // previous car's.
        carLighting_.reset(nullptr);
        for (const auto& comp : c->gameObject().components())
            if (dynamic_cast<ICarLighting*>(comp.get()) && !comp->destroyed()) {
                carLighting_.reset(comp.get());
                break;
            }
        // A source that keeps its car (a computer driver) goes on driving;
        // any other gives way to the player.
        ICarControl* current = nullptr;
        for (const auto& comp : c->gameObject().components())
            if (auto* control = dynamic_cast<ICarControl*>(comp.get());
                control && !comp->destroyed()) {
                current = control;
                break;
            }
        // The first live control component found on the car decides. If it keeps the car, this
        // input still holds the vehicle and its lamps, so its one-shot commands go on working
        // while the other source steers.
        if (!current || !current->KeepsCarWhenPlayerBinds()) c->SetCarControl(this);
    }
    return IsInitialized();
}

// Asking CarLighting for the signal that is already running turns it off, so a second press
// cancels it.
void UserInput::OnLeftTurn() {
    if (ICarLighting* l = CarLighting()) l->TurnsEnable(TurnsStates::Left);
}

void UserInput::OnRightTurn() {
    if (ICarLighting* l = CarLighting()) l->TurnsEnable(TurnsStates::Right);
}

void UserInput::OnAlarm() {
    if (ICarLighting* l = CarLighting()) l->TurnsEnable(TurnsStates::Alarm);
}

bool UserInput::IsPointerOverUIObject(engine::Vec2 position) const {
    engine::World* w = world();
    return w && engine::UISystem::of(*w).isPointerOverUI(position);
}

void UserInput::onCreated() {
    if (engine::World* w = world()) w->service<InputList>().inputs.push_back(this);
}

void UserInput::onFirstFrame() {
    MobileUI* ui = MobileUI::Instance();
    if (!ui) return;
    // Skips an empty button; otherwise it stores the button together with its token, the pair that
    // UnbindButtons needs.
    auto bind = [this](const auto& buttonRef, auto action) {
        engine::UIButton* b = buttonRef.get();
        if (!b) return;
        bindings_.push_back({engine::Ref<engine::Component>(b), b->onClick.subscribe(action)});
    };
    if (CarLighting()) {
        // The handlers look up the lamps or car at each click instead of capturing a pointer, so
        // they act on whatever is bound then, or do nothing.
        bind(ui->LightsButton, [this] {
            if (ICarLighting* l = CarLighting()) l->SwitchMainLights();
        });
        bind(ui->LeftTurnButton, [this] { OnLeftTurn(); });
        bind(ui->RightTurnButton, [this] { OnRightTurn(); });
        bind(ui->AlarmButton, [this] { OnAlarm(); });
    }
    if (Car()) {
        bind(ui->ResetCarButton, [this] {
            if (VehicleController* v = Vehicle()) v->ResetVehicle();
        });
        bind(ui->TrailerButton, [this] {
            if (CarController* c = Car()) c->TryConnectDisconnectTrailer();
        });
    }
}

void UserInput::SampleDrag() {
    engine::Input& input = engine::Input::of(*world());
    if (!GameController::IsMobilePlatform(*world())) {
        const engine::Vec2 mouse = input.mousePosition();
        manualCameraRotation_ = input.getMouseButton(engine::MouseButton::Left);
        // Measured whether or not the button is held, so readers must check ManualCameraRotation
        // too. With a sensitivity of 1, a move from x 100 to x 112 gives a delta of 12.
        viewDelta_ = (mouse - prevMousePos_) * CameraRotateSensitivity;
        prevMousePos_ = mouse;
        return;
    }
    // A drag in progress follows one finger by its id; other touches neither move it nor replace
    // it.
    if (manualCameraRotation_) {
        if (input.touchCount() == 0) {
            manualCameraRotation_ = false;
            return;
        }
        for (int i = 0; i < input.touchCount(); ++i) {
            const engine::Touch& t = input.getTouch(i);
            if (t.fingerId != fingerIdRotateCamera_) continue;
            viewDelta_ = (t.position - prevMousePos_) * CameraRotateSensitivity;
            prevMousePos_ = t.position;
            return;
        }
        manualCameraRotation_ = false;  // that finger is gone; ViewDelta keeps its value
        return;
    }
    for (int i = 0; i < input.touchCount(); ++i) {
        const engine::Touch& t = input.getTouch(i);
        if (t.phase != engine::TouchPhase::Began) continue;
        // Only the first new touch counts, and one on a button never drags.
        if (IsPointerOverUIObject(t.position)) return;
        manualCameraRotation_ = true;
        fingerIdRotateCamera_ = t.fingerId;
        viewDelta_ = {0, 0};
        // Starting from the touch point with a zero delta stops the view from jumping by the
        // distance between the last drag's end and this touch.
        prevMousePos_ = t.position;
        return;
    }
}

void UserInput::onFrame() {
    engine::World& w = *world();
    engine::Input& input = engine::Input::of(w);
    MobileUI* ui = MobileUI::Instance();

    // With the default speed of 10 and a frame of 0.02 s, steering moves by at most 0.2, so going
    // from centre to full lock takes about five frames.
    horizontal_ = engine::mathf::moveTowards(horizontal_, targetHorizontal_,
                                             HorizontalChangeSpeed * w.time().deltaTime);
    SampleDrag();

    // One axis serves both pedals: 0.7 gives throttle 0.7 and brake 0, while -0.4 gives throttle 0
    // and brake 0.4. Each touch pedal overrides only its own half, so holding both gives 1 and 1.
    const float v = input.getAxis("Vertical");
    acceleration_ = ui && pressed(ui->AccelerometrButton) ? 1.0f : MathExtentions::Clamp(v, 0, 1);
    brakeReverse_ = ui && pressed(ui->BrakeButton)
                        ? 1.0f
                        : MathExtentions::Abs(MathExtentions::Clamp(v, -1, 0));

    // Left wins when both buttons are held, and either one overrides the axis.
    if (ui && pressed(ui->LeftButton))
        targetHorizontal_ = -1;
    else if (ui && pressed(ui->RightButton))
        targetHorizontal_ = 1;
    else
        targetHorizontal_ = input.getAxis("Horizontal");

    pitch_ = input.getAxis("Pitch");

    if (CarController* car = Car()) {
        // Commands fire on the frame a button goes down, so holding it does not repeat them; hand
        // brake and boost below follow the held state instead.
        if (input.getButtonDown("NextGear")) car->NextGear();
        if (input.getButtonDown("PrevGear")) car->PrevGear();
        if (input.getButtonDown("ConnectTrailer")) car->TryConnectDisconnectTrailer();
        if (input.getButtonDown("ResetCar"))
            if (VehicleController* veh = Vehicle()) veh->ResetVehicle();
        if (input.getButtonDown("ChangeView")) ActionExtentions::SafeInvoke(OnChangeViewAction);
        handBrake_ = input.getButton("HandBrake") || (ui && pressed(ui->HandBrakeButton));
        boost_ = input.getButton("Boost") || (ui && pointerInside(ui->BoostButton));
    }

    if (ICarLighting* lights = CarLighting()) {
        if (input.getButtonDown("SwitchLights")) lights->SwitchMainLights();
        if (input.getButtonDown("LeftTurn")) OnLeftTurn();
        if (input.getButtonDown("RightTurn")) OnRightTurn();
        if (input.getButtonDown("AlarmTurn")) OnAlarm();
    }
}

// The click handlers capture this input, so they must be gone before it is. A button that was
// removed earlier no longer casts and is passed over.
void UserInput::UnbindButtons() {
    for (Binding& b : bindings_)
        if (auto* button = dynamic_cast<engine::UIButton*>(b.button.get()))
            button->onClick.unsubscribe(b.token);
    bindings_.clear();
}

void UserInput::onRemoved() {
    if (engine::World* w = world()) std::erase(w->service<InputList>().inputs, this);
    ActionExtentions::SafeInvoke(onDestroyAction_);
    UnbindButtons();
}

// Only the two tuning values come from content; the control state is worked out at run time.
void UserInput::reflect(engine::Reflector& r) {
    InitializePlayer::reflect(r);
    r("HorizontalChangeSpeed", HorizontalChangeSpeed);
    r("CameraRotateSensitivity", CameraRotateSensitivity);
}

}  // namespace Torvek
