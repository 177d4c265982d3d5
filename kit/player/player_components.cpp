/*
 * Fills the one shared component registry with the player-side classes, each under a string equal
 * to its class name. Content looks classes up by these strings, so changing one cuts off content
 * that uses the old name.
 */
#include "kit/player/player_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_button.h"
#include "kit/player/camera_controller.h"
#include "kit/player/custom_button.h"
#include "kit/player/game_controller.h"
#include "kit/player/menu.h"
#include "kit/player/mobile_buttons_panel.h"
#include "kit/player/mobile_ui.h"
#include "kit/player/player_controller.h"
#include "kit/player/quality_switch.h"
#include "kit/player/target_frame_switch.h"
#include "kit/player/user_input.h"

namespace Torvek {

void registerPlayerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<GameController>("GameController");
    r.add<PlayerController>("PlayerController");
    r.add<UserInput>("UserInput");
    r.add<CameraController>("CameraController");
    // The one entry here that also names a base type, the engine's button.
    r.add<CustomButton, engine::UIButton>("CustomButton");
    r.add<MobileUI>("MobileUI");
    r.add<MobileButtonsPanel>("MobileButtonsPanel");
    r.add<Menu>("Menu");
    r.add<TargetFrameSwitch>("TargetFrameSwitch");
    r.add<QualitySwitch>("QualitySwitch");
}

}  // namespace Torvek
