#pragma once
// What every executable does before the first scene: register the component
// and asset classes, point the resources at the content folder, read the
// scene build list and install the scene builder.

#include <filesystem>
#include <memory>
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

/// Loads content/input.json into the world's input. False with a reason.
bool setUpInput(engine::World& world, const std::filesystem::path& contentDir, std::string& error);

/// Adds a scene file from outside the content folder to the end of the build
/// list (tests and demos: `--scene path/to/check.scene.json`), after
/// setUpScenes; returns its index.
int addSceneFile(engine::World& world, const std::filesystem::path& contentDir,
                 const std::filesystem::path& file);

/// Loads content/build.json into the world's scene list and installs the
/// builder that reads content/scenes/<name>.scene.json. False with a reason.
bool setUpScenes(engine::World& world, const std::filesystem::path& contentDir, std::string& error);

/// A new world with scene `index` of the build list loaded as the game loads
/// it (classes registered, silent audio, input, scenes from the content
/// folder), for tests and benchmarks of a whole level; null with a reason.
std::unique_ptr<engine::World> loadLevelWorld(int index, std::string& error);

}  // namespace app
