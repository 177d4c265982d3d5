#pragma once
// The level's on-screen driving panel: references to every touch control.
// It shows itself only on a handheld platform; the driver input, the game
// controller and the chase camera read and bind its buttons themselves.

#include "engine/core/object.h"
#include "kit/core/singleton.h"

namespace engine {
class UIButton;
}
class CustomButton;

namespace Torvek {

class MobileUI : public Singleton<MobileUI> {
public:
    engine::Ref<CustomButton> LeftButton;          ///< held: steer fully left
    engine::Ref<CustomButton> RightButton;         ///< held: steer fully right
    engine::Ref<CustomButton> AccelerometrButton;  ///< held: full throttle
    engine::Ref<CustomButton> BrakeButton;         ///< held: full brake or reverse
    engine::Ref<CustomButton> BoostButton;         ///< pointer inside: boost
    engine::Ref<CustomButton> HandBrakeButton;     ///< held: hand brake
    engine::Ref<engine::UIButton> LeftTurnButton;
    engine::Ref<engine::UIButton> RightTurnButton;
    engine::Ref<engine::UIButton> AlarmButton;
    engine::Ref<engine::UIButton> LightsButton;
    engine::Ref<engine::UIButton> TrailerButton;
    engine::Ref<engine::UIButton> ChangeViewButton;
    engine::Ref<engine::UIButton> ResetCarButton;
    engine::Ref<engine::UIButton> RestartSceneButton;
    engine::Ref<engine::UIButton> SelectNextCarButton;

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
