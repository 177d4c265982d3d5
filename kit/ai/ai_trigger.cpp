/*
 * Exposes the boost chance of a trigger volume to reflection.
 */
#include "kit/ai/ai_trigger.h"

#include "engine/core/reflect.h"

namespace Torvek {

void AITrigger::reflect(engine::Reflector& r) {
    r("BoostProbability", BoostProbability);
}

}  // namespace Torvek
