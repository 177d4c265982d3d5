/*
 * Switches on each listed effect when anything enters; nothing here switches them off, and unset
 * entries are skipped.
 */
#include "game/props/win_cracker_script.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void WinCrackerScript::reflect(engine::Reflector& r) {
    r("WinCrackerParticle", WinCrackerParticle);
}

void WinCrackerScript::onVolumeEntered(engine::Collider&) {
    for (const auto& o : WinCrackerParticle)
        if (engine::GameObject* effect = o.get()) effect->setActive(true);
}
