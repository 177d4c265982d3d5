#include "kit/ai/ai_components.h"

#include "engine/core/component_registry.h"
#include "kit/ai/ai_path.h"

namespace Torvek {

void registerAiComponents() {
    engine::ComponentRegistry::instance().add<AIPath>("AIPath");
}

}  // namespace Torvek
