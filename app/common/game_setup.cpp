/*
 * Turns an empty world into one that can load the game's scenes from a content folder. The setup
 * functions report failure through a bool and an error string, and the scene manager keeps what
 * they install: a list of names, a builder that turns a name into a file to load, and a probe that
 * tells whether that file exists. Classes are registered once per process, before any scene is
 * read. addSceneFile extends the list and replaces both callbacks, so it has to come after
 * setUpScenes, which would overwrite them. loadLevelWorld runs the whole sequence and loads one
 * scene.
 */
#include "common/game_setup.h"

#include "engine/audio/audio_components.h"
#include "engine/audio/audio_world.h"
#include "engine/core/component_registry.h"
#include "engine/core/content.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform_components.h"
#include "game/ads/ads_components.h"
#include "game/flow/flow_components.h"
#include "game/flow/menu_components.h"
#include "game/props/prop_components.h"
#include "kit/setup/kit_components.h"

#include <cstdlib>

namespace app {

std::filesystem::path defaultContentDir() {
    // A variable that is set but empty counts as unset, so the compiled-in folder is used.
    if (const char* env = std::getenv("VANDREL_CONTENT"); env && *env) return env;
    return VANDREL_CONTENT_DIR;
}

void registerAll() {
    // The flag is raised before the registrations run, so a call made from within one of them
    // would return at once.
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerPlatformComponents();
    Torvek::registerKitComponents();
    registerFlowComponents();
    registerPropComponents();
    registerAdsComponents();
    registerMenuComponents();
}

void setUpAudio(engine::World& world, bool silent) {
    engine::AudioSettings settings;
    settings.backend = silent ? engine::AudioBackendKind::Null : engine::AudioBackendKind::Auto;
    engine::AudioWorld::install(world, settings);
}

bool setUpScenes(engine::World& world, const std::filesystem::path& contentDir,
                 std::string& error) {
    engine::Resources::setContentRoot(contentDir);
    engine::Json build;
    if (!engine::content::readJsonFile(contentDir / "build.json", build, error)) return false;
    // The order of the tests matters: the key is looked up only in an object, and its type is
    // checked only once it is there.
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) {
        error = (contentDir / "build.json").string() + ": /scenes: expected a list of scene names";
        return false;
    }
    // Names are gathered locally first, so a bad entry leaves the world's build list as it was.
    std::vector<std::string> names;
    for (size_t i = 0; i < build["scenes"].size(); ++i) {
        const auto& n = build["scenes"][i];
        if (!n.is_string()) {
            // The message points at the entry by zero-based position: a number in second place is
            // reported as /scenes/1.
            error = (contentDir / "build.json").string() + ": /scenes/" + std::to_string(i) +
                    ": expected a scene name";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    world.scenes().setBuildList(std::move(names));
    // The folder is captured by value because the callback runs later, when the caller's path may
    // be gone.
    world.scenes().setBuilder([contentDir](engine::World& w, const std::string& name,
                                           std::string& why) {
        return engine::content::loadScene(w, contentDir / "scenes" / (name + ".scene.json"), why);
    });
    // Levels of the build list may not be made yet: a load of one is refused
    // instead of leaving an empty world.
    world.scenes().setProbe([contentDir](int, const std::string& name) {
        // With an error code, a failed file query does not throw; it makes the scene count as
        // missing.
        std::error_code ec;
        return std::filesystem::exists(contentDir / "scenes" / (name + ".scene.json"), ec);
    });
    return true;
}

bool setUpInput(engine::World& world, const std::filesystem::path& contentDir, std::string& error) {
    return engine::Input::of(world).loadMap(contentDir / "input.json", error);
}

int addSceneFile(engine::World& world, const std::filesystem::path& contentDir,
                 const std::filesystem::path& file) {
    std::string stem = file.filename().string();
    // Cuts at the first dot, since path::stem() would drop only the last extension:
    // check.scene.json becomes "check", not "check.scene".
    if (const size_t dot = stem.find('.'); dot != std::string::npos) stem.resize(dot);
    engine::SceneManager& scenes = world.scenes();
    std::vector<std::string> names = scenes.buildList();
    names.push_back(stem);
    scenes.setBuildList(std::move(names));
    const int index = scenes.sceneCount() - 1;
    // Told apart by index: the file's stem may also name a content scene.
    scenes.setBuilder(
        [index, file, contentDir](engine::World& w, const std::string& name, std::string& why) {
            // The builder is given only a name, so it relies on the active index already being
            // that of the scene under load.
            const std::filesystem::path path = w.scenes().activeIndex() == index
                                                   ? file
                                                   : contentDir / "scenes" / (name + ".scene.json");
            return engine::content::loadScene(w, path, why);
        });
    scenes.setProbe([index, file, contentDir](int i, const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(
            i == index ? file : contentDir / "scenes" / (name + ".scene.json"), ec);
    });
    return index;
}

std::unique_ptr<engine::World> loadLevelWorld(int index, std::string& error) {
    registerAll();
    auto world = std::make_unique<engine::World>();
    setUpAudio(*world, /*silent=*/true);
    // Loading comes last because it needs the build list and builder. The first step to fail skips
    // the rest and leaves its reason in error, and the world is destroyed on return.
    if (!setUpInput(*world, defaultContentDir(), error) ||
        !setUpScenes(*world, defaultContentDir(), error) || !world->scenes().loadNow(index, &error))
        return nullptr;
    return world;
}

}  // namespace app
