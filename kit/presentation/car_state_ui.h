#pragma once
// The player's dashboard: speed with its unit, gear, tachometer (needle and
// fill arc) coloured by how near the engine is to its limiter, turbo needle,
// boost bar, and a top view of the car with one icon per wheel and one for
// the engine, each coloured by that part's health.
//
// Bound by the rig through Initialize. Each frame it reads the car and writes
// the widgets; texts are only rewritten when what they show changes, so a
// steady frame allocates nothing. Health icons follow the parts' health
// events, and every handler is dropped when the HUD goes.

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "kit/player/initialize_player.h"

#include <span>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
class UIImage;
class UIText;
}  // namespace engine

namespace Torvek {

class DamageableObject;

class CarStateUI : public InitializePlayer {
public:
    enum class RpmState { Low = 0, Medium = 1, High = 2 };

    static constexpr const char* NeutralGear = "N";
    static constexpr const char* RearGear = "R";
    /// RPM state thresholds below the limiter's cut-off.
    static constexpr float kHighRpmBelowCutOff = 300;     ///< rpm
    static constexpr float kMediumRpmBelowCutOff = 1500;  ///< rpm

    float UpdateSpeedTime = 0;  ///< s between speed refreshes; 0 every frame
    engine::Ref<engine::UIText> CurrentSpeedText;
    engine::Ref<engine::UIText> CurrentGearText;
    engine::Ref<engine::UIText> MeasurementUnits;
    engine::Ref<engine::UIImage> GearCircleImage;
    engine::Ref<engine::UIImage> ArrowImage;
    engine::Ref<engine::Transform> ArrowRotateTransform;
    float ZeroRpmArrowAngle = 0;  ///< degrees about the needle's z at 0 rpm
    float MaxRpmArrowAnle = 0;    ///< degrees at MaxRPM
    engine::Ref<engine::UIImage> FillTachometrImage;
    float ZeroRpmFill = 0;  ///< arc fill at 0 rpm
    float MaxRpmFill = 0;   ///< arc fill at MaxRPM
    engine::Color LowRpmColor{1, 1, 1, 1};
    engine::Color MediumRpmColor{1, 0.8f, 0.2f, 1};
    engine::Color HighRpmColor{1, 0.2f, 0.15f, 1};
    float ChangeColorSpeed = 10;  ///< fraction of the colour fade per second

    engine::Ref<engine::GameObject> TurboStateGO;
    engine::Ref<engine::Transform> TurboArrowTransform;
    float ZeroTurboAngle = 0;   ///< degrees at no boost pressure
    float MaxTurboAngle = -90;  ///< degrees at full pressure

    engine::Ref<engine::GameObject> BoostStateGO;
    engine::Ref<engine::UIImage> BoostFillImage;
    float ZeroBoostFillAmount = 0;  ///< bar fill with the reserve empty
    float MaxBoostFillAmount = 1;   ///< bar fill with the reserve full

    engine::Color FullHPPartColor{1, 1, 1, 1};
    engine::Color HightHPPartColor{0.3f, 0.9f, 0.3f, 1};
    engine::Color LowHPPartColor{0.95f, 0.2f, 0.1f, 1};
    engine::Color DeadPartColor{0.2f, 0.2f, 0.2f, 1};
    float MaxLocalDistanceBetweenWheels =
        20;  ///< diagram units from the centre to the farthest wheel
    engine::Ref<engine::UIImage> WheelImageRef;
    engine::Ref<engine::UIImage> EngineImage;

    bool Initialize(VehicleController* vehicle) override;

    void onCreated() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

    // What the dashboard shows now (for the run report and the finish screen).
    int DisplayedSpeed() const { return displayedSpeed_; }
    RpmState CurrentRpmState() const { return currentRpmState_; }
    int CurrentGear() const { return currentGear_; }
    std::span<const engine::Ref<engine::UIImage>> WheelImages() const { return wheelImages_; }
    /// Health handlers this HUD holds on parts.
    size_t HandlerCount() const { return actionsDict_.size(); }

    /// The RPM state for `rpm` with the limiter at `cutOffRpm`.
    static RpmState RpmStateFor(float rpm, float cutOffRpm);
    /// The icon colour for a part at `healthPercent` (0..1).
    engine::Color PartColor(float healthPercent) const;

private:
    struct PartHandler {
        engine::Ref<DamageableObject> part;
        engine::Subscription subscription;
    };

    void OnChangeHealthPart(DamageableObject& part, engine::UIImage& image) const;
    void Subscribe(DamageableObject& part, engine::UIImage& image);
    void DropHandlers();
    void StartColorFade(const engine::Color& target);
    void DoSetColor();
    void ApplyRpmColor(const engine::Color& c);

    int currentGear_ = 0;
    float updateSpeedTimer_ = 0;
    RpmState currentRpmState_ = RpmState::Low;
    // The colour fade, stepped once a frame (no routine, so a rev change
    // allocates nothing); one at a time, a new one starts from the gear's colour.
    bool setColorCoroutine_ = false;
    float fadeT_ = 0;
    engine::Color fadeStart_, fadeTarget_;
    std::vector<engine::Ref<engine::UIImage>> wheelImages_;
    std::vector<PartHandler> actionsDict_;
    int displayedSpeed_ = 0;
    bool speedShown_ = false;
};

}  // namespace Torvek
