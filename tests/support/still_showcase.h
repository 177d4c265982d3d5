#pragma once
// The showcase scene (meshes, materials, lights, shadows, fog) without the
// game's car drivers, so it stands still from frame to frame: the scene the
// GL context tests draw before and after a context is lost.

#include "engine/core/content.h"
#include "engine/core/world.h"

#include <filesystem>
#include <string>

namespace test_support {

inline bool loadStillShowcase(engine::World& world, std::string& error) {
    engine::Json scene;
    if (!engine::content::readJsonFile(
            std::filesystem::path(VANDREL_CONTENT_DIR) / "scenes/showcase.scene.json", scene,
            error))
        return false;
    engine::Json& objects = scene["objects"];
    for (size_t i = objects.size(); i-- > 0;) {
        const engine::Json& o = objects[i];
        if (o.contains("components") && !o["components"].empty() &&
            o["components"][0].value("type", "") == "ShowcaseDriver")
            objects.erase(i);
    }
    return engine::content::loadSceneJson(world, scene, "showcase", error);
}

}  // namespace test_support
