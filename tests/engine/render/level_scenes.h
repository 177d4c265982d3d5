#pragma once
// The level scenes the level tool wrote, for the tests that check every level.

#include "engine/core/content.h"
#include "engine/core/resources.h"
#include "engine/render/render_components.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The shipped content, with the render types registered to load it.
inline void useShippedContent() {
    registerRenderComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
}

/// Every content/scenes/LevelN.scene.json, in name order.
inline std::vector<std::filesystem::path> levelScenePaths() {
    const std::filesystem::path scenes = std::filesystem::path(VANDREL_CONTENT_DIR) / "scenes";
    const std::regex level("Level[0-9]+\\.scene\\.json");
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(scenes))
        if (std::regex_match(entry.path().filename().string(), level))
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

/// The scene's top-level object called `name`, or null.
inline const Json* sceneObject(const Json& scene, std::string_view name) {
    for (const Json& o : scene["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

/// The resource name of the mesh the scene's Terrain object draws, or "".
inline std::string terrainMeshName(const Json& scene) {
    const Json* terrain = sceneObject(scene, "Terrain");
    return terrain ? (*terrain)["components"][0]["mesh"]["asset"].get<std::string>() : "";
}

}  // namespace engine
