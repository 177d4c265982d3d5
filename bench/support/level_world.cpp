/*
 * Builds a level's world in a fixed order, components registered first and the level loaded last.
 * The first failing step ends the chain, and the unfinished world is destroyed.
 */
#include "support/level_world.h"

#include "common/game_setup.h"

namespace bench {

std::unique_ptr<engine::World> loadLevelWorld(int level, std::string& error) {
    app::registerAll();
    auto world = std::make_unique<engine::World>();
    app::setUpAudio(*world, /*silent=*/true);
    if (!app::setUpInput(*world, app::defaultContentDir(), error) ||
        !app::setUpScenes(*world, app::defaultContentDir(), error) ||
        !world->scenes().loadNow(level, &error))
        return nullptr;
    return world;
}

}  // namespace bench
