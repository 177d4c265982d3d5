#pragma once
// One call that makes every component and asset type of the kit's content
// known, with the engine types below them, so the game, its tools and the
// kit's own tests load the car, rig and AI templates the same way.

namespace Torvek {

/// Registers the engine's physics, render, audio and UI components, the
/// synthesised clips, the settings assets and the kit's vehicle, AI, player
/// and presentation components. Safe to call more than once.
void registerKitComponents();

}  // namespace Torvek
