/*
 * Starts two sounds when a collider that LevelFlow counts as the player's enters the volume;
 * others are ignored, and a sound left unset does not stop the other.
 */
#include "game/props/sound_trigger.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "game/flow/level_flow.h"

void Sound_trigger::reflect(engine::Reflector& r) {
    r("birds_sound_1", birds_sound_1)("birds_sound_2", birds_sound_2);
}

void Sound_trigger::onVolumeEntered(engine::Collider& other) {
    if (!LevelFlow::IsPlayer(other.gameObject())) return;
    if (engine::AudioSource* s = birds_sound_1.get()) s->play();
    if (engine::AudioSource* s = birds_sound_2.get()) s->play();
}
