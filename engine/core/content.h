#pragma once
// Content files: scenes and templates as JSON object trees, and copies of
// live objects. Every load error names the file, the JSON pointer and the
// reason; a bad file fails to load and never crashes the program.
//
// An object entry:
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "survivesLoad": false,
//     "components": [ { "type": "RigidBody", "mass": 1200 } ],
//     "children": [ ... ] }
// or a template placed in a scene, with fields changed on its parts:
//   { "template": "cars/Hatchback", "name": "Car_0", "position": [...],
//     "overrides": { "Body": { "CarController": { "MaxMotorTorque": 300 } } } }
// References to objects are paths from the file's top ("Car/Body/WheelFL";
// in a template, from the template's root: "Body/WheelFL", "" for the root).

#include "engine/core/reflect.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class World;
class Template;

namespace content {

/// Reads a JSON file; errors give the file, line and column.
bool readJsonFile(const std::filesystem::path& file, Json& out, std::string& error);

/// Builds a scene file's objects into the world (inside a batch, so creation
/// hooks run once every field is set). On failure nothing of it stays.
bool loadScene(World& world, const std::filesystem::path& file, std::string& error);
bool loadSceneJson(World& world, const Json& scene, const std::string& fileLabel,
                   std::string& error);

/// Builds a template's object tree outside any world.
bool buildTemplate(Template& out, const Json& entry, const std::string& fileLabel,
                   std::string& error);

/// A deep copy of `original` in `world`; references into the copied tree point into the copy.
GameObject* clone(World& world, const GameObject& original, Transform* parent, std::string& error);

/// The object tree as JSON, for the debug dump and for tests.
Json save(const GameObject& root);

}  // namespace content
}  // namespace engine
