#pragma once

namespace engine {

/// Registers every physics component class by name for content files.
void registerPhysicsComponents();

}  // namespace engine
