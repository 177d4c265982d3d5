/*
 * Binds dashboard widgets to a vehicle and keeps them in step with it. Initialize clones one icon
 * per wheel, places the icons by the wheels' positions and ties each to its part's health event;
 * binding again first drops the previous handlers and icons. After that onFrame polls the vehicle:
 * speed for any vehicle, and gear, tachometer, turbo and boost only for a car. A change of RPM
 * state starts a colour fade held in members, which later frames advance. Widgets are optional, so
 * each reference is tested before use.
 */
#include "kit/presentation/car_state_ui.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "kit/core/extensions.h"
#include "kit/core/settings.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/wheel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Torvek {

namespace {

// Does not clamp t: callers must pass 0..1, or the channels run past the two colours.
engine::Color lerpColor(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Integer text without a heap allocation: the label keeps its buffer.
void setNumber(engine::UIText& text, int n) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room. to_chars writes no terminator, which is why the text is assigned by its end
    // pointer.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    text.text.assign(buf, end);
}

engine::Quat aboutZ(float degrees) {
    return engine::rot::angleAxis(degrees, engine::Vec3(0, 0, 1));
}

}  // namespace

void CarStateUI::onCreated() {
    InitializePlayer::onCreated();
    if (engine::UIText* units = MeasurementUnits.get()) {
        // Missing settings fall back to kmh. The unit is written here once; onFrame rewrites only
        // the number.
        const auto* settings = B::GameSettings();
        const bool miles =
            settings && settings->EnumMeasurementSystem == GameBalance::MeasurementSystem::Mile;
        units->setText(miles ? "mph" : "kmh");
    }
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) return false;
    // Must come before the new subscriptions below, or a second Initialize would leave parts with
    // two handlers each.
    DropHandlers();
    for (auto& image : wheelImages_)
        if (engine::UIImage* i = image.get())
            if (engine::World* w = world()) w->destroy(&i->gameObject());
    wheelImages_.clear();

    // Null for a vehicle that is not a car; the turbo and boost groups and the engine icon are
    // then hidden.
    CarController* car = Car();
    if (engine::GameObject* turbo = TurboStateGO.get())
        turbo->setActive(car && car->Engine.EnableTurbo);
    if (engine::GameObject* boost = BoostStateGO.get())
        boost->setActive(car && car->Engine.EnableBoost);

    VehicleController* v = Vehicle();
    // One slot per wheel, so index j means the same wheel in both lists. A slot stays empty when
    // its copy fails, and the placing loop skips it.
    wheelImages_.resize(v->Wheels.size());
    float farthest = 0;
    engine::UIImage* prototype = WheelImageRef.get();
    engine::World* w = world();
    if (prototype && w) {
        // An earlier Initialize left the prototype hidden, so it is switched on for copying and
        // off again afterwards, when only the copies should show.
        prototype->gameObject().setActive(true);
        engine::Transform* parent = prototype->transform().parent();
        for (size_t j = 0; j < v->Wheels.size(); ++j) {
            Wheel* wheel = v->Wheels[j].get();
            engine::GameObject* clone = w->instantiate(prototype->gameObject(), parent);
            if (!clone) continue;  // logged by the copy
            clone->setName(prototype->gameObject().name() + "_" + std::to_string(j));
            engine::UIImage* image = clone->getComponent<engine::UIImage>();
            wheelImages_[j].reset(image);
            if (!wheel || !image) continue;
            Subscribe(*wheel, *image);
            // The length includes height while the diagram uses only x and z, so an icon can land
            // a little inside the set radius but not beyond it.
            farthest = std::max(farthest, glm::length(wheel->LocalPositionOnAwake()));
        }
        prototype->gameObject().setActive(false);
    }
    // All wheels at the origin give no scale: the icons then stay at the centre.
    const float scale = farthest > 0 ? MaxLocalDistanceBetweenWheels / farthest : 0.0f;
    for (size_t j = 0; j < wheelImages_.size(); ++j) {
        engine::UIImage* image = wheelImages_[j].get();
        Wheel* wheel = v->Wheels[j].get();
        if (!image || !wheel) continue;
        const engine::Vec3& p = wheel->LocalPositionOnAwake();
        // The car's forward axis z becomes up on the diagram. With the farthest wheel at 2 and the
        // default distance of 20, the scale is 10 and a wheel at x 0.8, z 1.5 lands at (8, 15).
        const engine::Vec2 at(p.x * scale, p.z * scale);
        // A RectTransform is placed relative to its anchors; a plain transform has none and takes
        // the offset as its local position.
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&image->transform()))
            rt->setAnchoredPosition(at);
        else
            image->transform().setLocalPosition(engine::Vec3(at, 0));
    }

    if (engine::UIImage* engineIcon = EngineImage.get()) {
        DamageableObject* enginePart = car ? car->EngineDamageableObject.get() : nullptr;
        if (enginePart) {
            engineIcon->gameObject().setActive(true);
            Subscribe(*enginePart, *engineIcon);
        } else {
            engineIcon->gameObject().setActive(false);
        }
    }
    return IsInitialized();
}

// Ties an icon to a part's health for as long as the handler is held. The lambda keeps references
// rather than the raw part and image, and does nothing once either is gone.
void CarStateUI::Subscribe(DamageableObject& part, engine::UIImage& image) {
    engine::Ref<DamageableObject> partRef(&part);
    engine::Ref<engine::UIImage> imageRef(&image);
    // The event reports changes only, so the icon is coloured once now to show the present health.
    OnChangeHealthPart(part, image);
    PartHandler h;
    h.part = partRef;
    h.subscription = part.OnChangeHealthAction.subscribe([this, partRef, imageRef](float) {
        if (partRef && imageRef) OnChangeHealthPart(*partRef.get(), *imageRef.get());
    });
    actionsDict_.push_back(h);
}

// Runs on rebinding and on removal. Parts already gone are skipped, and the cleared list makes a
// repeated call harmless.
void CarStateUI::DropHandlers() {
    for (auto& h : actionsDict_)
        if (DamageableObject* part = h.part.get())
            part->OnChangeHealthAction.unsubscribe(h.subscription);
    actionsDict_.clear();
}

// Full and dead parts have colours of their own outside the blend, so the first scratch jumps from
// the full colour to nearly HightHPPartColor. In between the colour slides: 0.5 gives the midpoint
// of the low and high colours.
engine::Color CarStateUI::PartColor(float p) const {
    if (p >= 1) return FullHPPartColor;
    if (p <= 0) return DeadPartColor;
    return lerpColor(LowHPPartColor, HightHPPartColor, p);
}

void CarStateUI::OnChangeHealthPart(DamageableObject& part, engine::UIImage& image) const {
    image.color = PartColor(part.HealthPercent());
}

// High is tested first because such a speed also passes the medium test. With a cut-off of 7000,
// above 6700 is High, above 5500 up to and including 6700 is Medium, and the rest is Low.
CarStateUI::RpmState CarStateUI::RpmStateFor(float rpm, float cutOffRpm) {
    if (rpm > cutOffRpm - kHighRpmBelowCutOff) return RpmState::High;
    if (rpm > cutOffRpm - kMediumRpmBelowCutOff) return RpmState::Medium;
    return RpmState::Low;
}

void CarStateUI::onFrame() {
    if (!IsInitialized()) return;
    VehicleController* v = Vehicle();
    if (!v) return;  // the car went away; the rig goes with it
    const float dt = world()->time().deltaTime;

    // The refreshing frame sets the timer without subtracting its own time, so the real gap is at
    // least UpdateSpeedTime. At 0 this branch runs every frame.
    if (updateSpeedTimer_ <= 0) {
        const int n = MathExtentions::ToInt(v->SpeedInHour());
        // speedShown_ forces the first write: a standing car's 0 equals the initial
        // displayedSpeed_ and would otherwise never reach the label.
        if (engine::UIText* t = CurrentSpeedText.get(); t && (!speedShown_ || n != displayedSpeed_))
            setNumber(*t, n);
        displayedSpeed_ = n;
        speedShown_ = true;
        updateSpeedTimer_ = UpdateSpeedTime;
    } else {
        updateSpeedTimer_ -= dt;
    }

    CarController* car = Car();
    if (!car) return;

    // While a gear change runs the dashboard shows neutral, then the gear engaged.
    const int gear = car->ChangeGearTimer() > 0 ? 0 : car->CurrentGear();
    if (gear != currentGear_) {
        currentGear_ = gear;
        if (engine::UIText* t = CurrentGearText.get()) {
            if (gear < 0)
                t->text = RearGear;
            else if (gear == 0)
                t->text = NeutralGear;
            else
                setNumber(*t, gear);
        }
    }

    const EngineConfig& e = car->Engine;
    // Needle and arc share this fraction, so they agree. With MaxRPM 8000, 4000 rpm gives 0.5 and
    // both stand halfway; a MaxRPM of 0 rests them at their zero marks.
    const float x = e.MaxRPM > 0 ? engine::mathf::clamp01(car->EngineRPM() / e.MaxRPM) : 0.0f;
    if (engine::Transform* arrow = ArrowRotateTransform.get())
        arrow->setLocalRotation(
            aboutZ(ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * x));
    if (engine::UIImage* fill = FillTachometrImage.get())
        fill->setFillAmount(ZeroRpmFill + x * (MaxRpmFill - ZeroRpmFill));

    const RpmState state = RpmStateFor(car->EngineRPM(), e.CutOffRPM);
    // StartColorFade already takes the first step, so a running fade is advanced only in the other
    // branch; doing both would step twice in one frame.
    if (state != currentRpmState_) {
        currentRpmState_ = state;
        StartColorFade(state == RpmState::High     ? HighRpmColor
                       : state == RpmState::Medium ? MediumRpmColor
                                                   : LowRpmColor);
    } else if (setColorCoroutine_) {
        DoSetColor();
    }

    if (e.EnableTurbo)
        if (engine::Transform* turbo = TurboArrowTransform.get())
            turbo->setLocalRotation(
                aboutZ(ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) *
                                            engine::mathf::clamp01(car->CurrentTurbo())));
    if (e.EnableBoost)
        if (engine::UIImage* boost = BoostFillImage.get()) {
            // The config's BoostAmount is the full reserve and the car's is what is left: 1.5 of 6
            // gives 0.25. A car with no reserve shows an empty bar instead of dividing by zero.
            const float share = e.BoostAmount > 0
                                    ? engine::mathf::clamp01(car->BoostAmount() / e.BoostAmount)
                                    : 0.0f;
            boost->setFillAmount(ZeroBoostFillAmount +
                                 share * (MaxBoostFillAmount - ZeroBoostFillAmount));
        }
}

void CarStateUI::StartColorFade(const engine::Color& target) {
    // Starting from the label's present colour lets a new fade interrupt a running one without a
    // jump. With no label the start equals the target, so the other widgets change at once.
    fadeStart_ = CurrentGearText ? CurrentGearText->color : target;
    fadeTarget_ = target;
    fadeT_ = 0;
    setColorCoroutine_ = true;
    DoSetColor();  // the first step shows in this frame
}

void CarStateUI::ApplyRpmColor(const engine::Color& c) {
    if (engine::UIText* t = CurrentGearText.get()) t->color = c;
    if (engine::UIImage* i = GearCircleImage.get()) i->color = c;
    if (engine::UIImage* i = ArrowImage.get()) i->color = c;
}

// Takes one step of the fade. At the default speed of 10 and 0.02 s frames each step adds 0.2, so
// the target is reached in about five; the call after that writes the exact target and clears the
// flag, which ends the stepping.
void CarStateUI::DoSetColor() {
    if (fadeT_ < 1) {
        fadeT_ += world()->time().deltaTime * ChangeColorSpeed;
        ApplyRpmColor(lerpColor(fadeStart_, fadeTarget_, engine::mathf::clamp01(fadeT_)));
        return;
    }
    ApplyRpmColor(fadeTarget_);
    setColorCoroutine_ = false;
}

void CarStateUI::onRemoved() {
    // The handlers hold a raw pointer to this object, so they must be gone before it is.
    DropHandlers();
    InitializePlayer::onRemoved();
}

void CarStateUI::reflect(engine::Reflector& r) {
    InitializePlayer::reflect(r);
    r("UpdateSpeedTime", UpdateSpeedTime);
    r("CurrentSpeedText", CurrentSpeedText);
    r("CurrentGearText", CurrentGearText);
    r("MeasurementUnits", MeasurementUnits);
    r("GearCircleImage", GearCircleImage);
    r("ArrowImage", ArrowImage);
    r("ArrowRotateTransform", ArrowRotateTransform);
    r("ZeroRpmArrowAngle", ZeroRpmArrowAngle);
    r("MaxRpmArrowAnle", MaxRpmArrowAnle);
    r("FillTachometrImage", FillTachometrImage);
    r("ZeroRpmFill", ZeroRpmFill);
    r("MaxRpmFill", MaxRpmFill);
    r("LowRpmColor", LowRpmColor);
    r("MediumRpmColor", MediumRpmColor);
    r("HighRpmColor", HighRpmColor);
    r("ChangeColorSpeed", ChangeColorSpeed);
    r("TurboStateGO", TurboStateGO);
    r("TurboArrowTransform", TurboArrowTransform);
    r("ZeroTurboAngle", ZeroTurboAngle);
    r("MaxTurboAngle", MaxTurboAngle);
    r("BoostStateGO", BoostStateGO);
    r("BoostFillImage", BoostFillImage);
    r("ZeroBoostFillAmount", ZeroBoostFillAmount);
    r("MaxBoostFillAmount", MaxBoostFillAmount);
    r("FullHPPartColor", FullHPPartColor);
    r("HightHPPartColor", HightHPPartColor);
    r("LowHPPartColor", LowHPPartColor);
    r("DeadPartColor", DeadPartColor);
    r("MaxLocalDistanceBetweenWheels", MaxLocalDistanceBetweenWheels);
    r("WheelImageRef", WheelImageRef);
    r("EngineImage", EngineImage);
}

}  // namespace Torvek
