#pragma once
// Registers the AI classes with the component registry, so content files
// can name them. Called once at start-up.

namespace Torvek {

void registerAiComponents();

}  // namespace Torvek
