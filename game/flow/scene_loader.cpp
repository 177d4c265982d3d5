/*
 * Hands the authored index straight to the scene manager, without a delay.
 */
#include "game/flow/scene_loader.h"

#include "engine/core/reflect.h"
#include "engine/core/world.h"

void SceneLoader::Load() {
    world()->scenes().load(Scene);
}

void SceneLoader::reflect(engine::Reflector& r) {
    r("Scene", Scene);
}
