/*
 * Pushes the prop's own body when the player's car touches it; without a body nothing happens.
 */
#include "game/props/collide_with_player.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/level_flow.h"

void Collide_with_Player::onContactBegan(const engine::Collision& collision) {
    if (!collision.gameObject || !LevelFlow::IsPlayer(*collision.gameObject)) return;
    auto* body = gameObject().getComponent<engine::RigidBody>();
    if (!body) return;
    // The two pushes add 4 m/s back and 2 m/s up to the speed the body already has, again on each
    // new contact.
    body->addForce(transform().forward() * -kBackSpeed, engine::ForceMode::VelocityChange);
    body->addForce(transform().up() * kUpSpeed, engine::ForceMode::VelocityChange);
}
