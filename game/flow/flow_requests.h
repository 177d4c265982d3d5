#pragma once
// Requests the game-over screens take from hazards and scene wiring: 1 =
// pending, cleared by the screen that serves it. Held by the world, so each
// world (each test, each race of a bench) has its own.

#include "engine/core/world_system.h"

namespace engine {
class World;
}

class FlowRequests : public engine::WorldSystem {
public:
    static FlowRequests& of(engine::World& world);

    int gameover_panel_var = 0;  ///< a hazard was hit (gameover_script)
    int Gameover_var = 0;        ///< the scene asks for Game_over_handler's screen
};
