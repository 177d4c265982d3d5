/*
 * Destroys the other object of a contact unless it is the player's; a contact that carries no
 * object is ignored.
 */
#include "game/props/ai_destroy.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_types.h"
#include "game/flow/level_flow.h"

void Ai_destroy::onContactBegan(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || LevelFlow::IsPlayer(*other)) return;
    world()->destroy(other);
}
