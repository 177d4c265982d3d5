#pragma once
// The kit's display settings (frame-rate cap, quality level, screen sleep),
// as the game loop applies them between frames.

#include "engine/platform/game_loop.h"

namespace engine {
class World;
}

/// The values the game's menus have chosen in this world now.
engine::LoopControls displayControls(engine::World& world);

/// Before the first frame: the quality the player stored, else the one
/// the device carries.
void applyStartingQuality(engine::World& world, const engine::DeviceTraits& device);
