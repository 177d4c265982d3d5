#pragma once
// A world with one of the game's levels loaded as the game loads it
// (components registered, silent audio, input, scenes), for the benchmarks
// that measure a whole level.

#include "engine/core/world.h"

#include <memory>
#include <string>

namespace bench {

/// Level `level` loaded into a new world, or null with `error` set.
std::unique_ptr<engine::World> loadLevelWorld(int level, std::string& error);

}  // namespace bench
