#pragma once
// What every executable does before the first scene: register the component
// and asset classes, point the resources at the content folder, read the
// scene build list and install the scene builder.

#include <filesystem>
#include <string>

namespace engine {
class World;
}

namespace app {

/// The content folder: $VANDREL_CONTENT if set, else the source tree's.
std::filesystem::path defaultContentDir();

/// Registers every component and asset class of engine, kit and game. Safe to call twice.
void registerAll();

/// Installs the world's audio: silent for headless runs, the sound device otherwise.
void setUpAudio(engine::World& world, bool silent);

/// Loads content/build.json into the world's scene list and installs the
/// builder that reads content/scenes/<name>.scene.json. False with a reason.
bool setUpScenes(engine::World& world, const std::filesystem::path& contentDir, std::string& error);

}  // namespace app
