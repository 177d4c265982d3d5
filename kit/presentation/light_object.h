#pragma once
// One lamp of a car: a breakable glass part with an optional light source.
// Switching on either swaps the glass to its lit material at once, or (soft
// switch) keeps the lit material and fades its glow up or down. A broken
// lamp goes dark for good.

#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "kit/vehicle/glass_do.h"

#include <span>

namespace engine {
class Animator;
class Light;
class MaterialAsset;
}  // namespace engine

namespace Torvek {

enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

// clang-format off
inline constexpr engine::EnumEntry<CarLightType> kCarLightTypeNames[] = {
    {CarLightType::Main, "Main"}, {CarLightType::Brake, "Brake"},
    {CarLightType::TurnLeft, "TurnLeft"}, {CarLightType::TurnRight, "TurnRight"},
    {CarLightType::Reverse, "Reverse"}};
// clang-format on
inline auto enumEntries(CarLightType) {
    return std::span(kCarLightTypeNames);
}

class LightObject : public GlassDO {
public:
    Torvek::CarLightType CarLightType = Torvek::CarLightType::Main;
    engine::Ref<engine::Light> LightGO;                  ///< optional; on while the lamp is
    engine::Ref<engine::MaterialAsset> OnLightMaterial;  ///< the lit glass
    bool IsSoftSwitch = false;  ///< fade the glow instead of swapping materials
    float OnSwitchSpeed = 10;   ///< fraction of the fade-in per second
    float OffSwitchSpeed = 2;   ///< fraction of the fade-out per second
    float Intensity = 2;        ///< glow strength when on, times the lit material's emission
    bool EnableOnStart = false;

    bool LightIsOn() const { return lightIsOn_; }
    /// A glow fade is running.
    bool IsFading() const { return fading_; }
    /// The glow the fade last wrote (rgb multiplies the lit emission).
    const engine::Color& GlowColor() const { return glow_; }
    /// The animation controller on the lamp's object, when it has one: it
    /// gets the booleans "LightIsOn" and "IsBroken".
    engine::Animator* LightsAnimator() const { return lightsAnimator_.get(); }

    void Switch(bool value, bool forceSwitch);
    void Switch() { Switch(!lightIsOn_, true); }
    void TryInitSoftSwitch();
    void InitDamageObject() override;

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

protected:
    void DoDeath() override;

private:
    void HardSwitch();
    void SoftSwitch(bool value, bool forceSwitch);
    void ApplyGlow(const engine::Color& c);

    bool lightIsOn_ = false;
    engine::Ref<engine::Animator> lightsAnimator_;
    engine::Ref<engine::MaterialAsset> materialForSoftSwitch_;
    // The glow fade, run from onFrame so switching allocates nothing.
    bool fading_ = false;
    float fadeT_ = 0;
    float fadeRate_ = 0;
    engine::Color fadeStart_, fadeTarget_;
    engine::Color glow_{0, 0, 0, 1};
};

}  // namespace Torvek
