/*
 * Sets the touch panel's object active or inactive on the first frame, according to the platform,
 * and lists the button references that content fills in. No button gets its behaviour here.
 */
#include "kit/player/mobile_ui.h"

#include "engine/core/reflect.h"
#include "kit/player/custom_button.h"
#include "kit/player/game_controller.h"

namespace Torvek {

void MobileUI::onFirstFrame() {
    // Stays registered while hidden, so its users always find it.
    gameObject().setActive(GameController::IsMobilePlatform(*world()));
}

// The base class reflects first. Each string is the name under which content sets that reference,
// so a renamed key no longer matches content written with the old one.
void MobileUI::reflect(engine::Reflector& r) {
    Singleton<MobileUI>::reflect(r);
    r("LeftButton", LeftButton);
    r("RightButton", RightButton);
    r("AccelerometrButton", AccelerometrButton);
    r("BrakeButton", BrakeButton);
    r("BoostButton", BoostButton);
    r("HandBrakeButton", HandBrakeButton);
    r("LeftTurnButton", LeftTurnButton);
    r("RightTurnButton", RightTurnButton);
    r("AlarmButton", AlarmButton);
    r("LightsButton", LightsButton);
    r("TrailerButton", TrailerButton);
    r("ChangeViewButton", ChangeViewButton);
    r("ResetCarButton", ResetCarButton);
    r("RestartSceneButton", RestartSceneButton);
    r("SelectNextCarButton", SelectNextCarButton);
}

}  // namespace Torvek
