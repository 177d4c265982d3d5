#pragma once
// Registers the platform layer's component classes with the content loader.

namespace engine {

void registerPlatformComponents();

}  // namespace engine
