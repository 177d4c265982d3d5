/*
 * Adds InputProbe to the shared component registry under its own class name.
 */
#include "engine/platform/platform_components.h"

#include "engine/core/component_registry.h"
#include "engine/platform/input_probe.h"

namespace engine {

void registerPlatformComponents() {
    ComponentRegistry::instance().add<InputProbe>("InputProbe");
}

}  // namespace engine
