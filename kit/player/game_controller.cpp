#include "kit/player/game_controller.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace Torvek {

bool GameController::IsMobilePlatform(engine::World& world) {
    return engine::Input::of(world).isMobilePlatform();
}

}  // namespace Torvek
