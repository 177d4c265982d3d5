/*
 * Lists a scene reference's one string to the reflector by name.
 */
#include "kit/core/kit_types.h"

#include "engine/core/reflect.h"

namespace Torvek {

void SceneField::reflect(engine::Reflector& r) {
    r("SceneName", SceneName);
}

}  // namespace Torvek
