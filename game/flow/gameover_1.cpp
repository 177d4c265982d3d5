/*
 * Turns a touch by the player's car, as a solid contact or as entry into a volume, into a
 * per-world request flag that the game-over screen polls; further touches just write the same 1.
 */
#include "game/flow/gameover_1.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "game/flow/flow_requests.h"
#include "game/flow/level_flow.h"

void gameover_1::onContactBegan(const engine::Collision& collision) {
    Touched(collision.gameObject);
}

void gameover_1::onVolumeEntered(engine::Collider& other) {
    Touched(&other.gameObject());
}

void gameover_1::Touched(const engine::GameObject* other) {
    engine::Log::info("Collide");
    if (other && LevelFlow::IsPlayer(*other) && world())
        FlowRequests::of(*world()).gameover_panel_var = 1;
}
