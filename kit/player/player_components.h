#pragma once
// Registers the player-side classes (rig, driver input, touch controls,
// chase camera, kit menu) with the component registry, so content files can
// name them. Called once at start-up.

namespace Torvek {

void registerPlayerComponents();

}  // namespace Torvek
