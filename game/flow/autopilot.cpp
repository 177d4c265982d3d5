#include "game/flow/autopilot.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/ai/race_ai_control.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"

void Autopilot::onFrame() {
    Torvek::GameController* gc = Torvek::GameController::Instance();
    Torvek::CarController* car = gc ? gc->PlayerCar1() : nullptr;
    if (!car || car == driven_.get()) return;
    driven_.reset(car);
    if (car->gameObject().getComponent<Torvek::RaceAIControl>()) return;
    // The route and its driver settings are the level's first route's, as
    // for the rivals; the control binds itself to the car and keeps it when
    // the player's rig binds.
    car->gameObject().addComponent<Torvek::RaceAIControl>();
    engine::Log::info("[Autopilot] the race AI drives {0}", car->gameObject().name());
}
