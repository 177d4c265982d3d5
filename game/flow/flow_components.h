#pragma once
// Registers the game-flow component classes (finish, race start and
// standings, game-over screens, coin effect, scene wiring) under their
// content-file names, with the operations scenes may call by name.

void registerFlowComponents();
