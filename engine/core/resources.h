#pragma once
// Named resources from the content folder: data assets (".asset.json"),
// templates (".template.json") and assets made in code (generated meshes,
// synthesised clips). A resource's name is its path under content/ without
// the extension ("cars/Hatchback"), or its bare file name when that is unique.

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

/// A template: an object tree kept outside any world, to be spawned.
class Template : public Asset {
public:
    Template();
    ~Template() override;
    GameObject* root() const { return objects.empty() ? nullptr : objects.front().get(); }
    std::vector<std::unique_ptr<GameObject>> objects;  ///< root first
    std::unique_ptr<Json> source;                      ///< the file's object entry
    std::string file;
};

class Resources {
public:
    using AssetFactory = std::unique_ptr<Asset> (*)();

    static void setContentRoot(std::filesystem::path root);
    static const std::filesystem::path& contentRoot();

    template <class T>
    static void registerAssetType(std::string typeName) {
        registerFactory(std::move(typeName),
                        [] { return std::unique_ptr<Asset>(std::make_unique<T>()); });
    }
    static void registerFactory(std::string typeName, AssetFactory factory);

    /// Loads (once) and returns the asset, or null with the reason in `why`.
    /// A failed load is remembered: asking again gives the same reason without
    /// reading the file, until unload(name) or clear().
    static Asset* loadAsset(std::string_view name, std::string& why);
    template <class T>
    static T* load(std::string_view name) {
        std::string why;
        return dynamic_cast<T*>(loadAsset(name, why));
    }
    /// The root object of a template, loaded once.
    static GameObject* loadTemplate(std::string_view name, std::string& why);
    static Template* templateOf(const GameObject& root);

    /// Makes an asset available under a name (generated content). It stays
    /// when the content root changes; unload(name) removes it.
    static Asset* add(std::string name, std::unique_ptr<Asset> asset);
    /// Destroys a loaded asset; the next load reads it again.
    static void unload(std::string_view name);
    /// Drops every asset loaded from files and the file index.
    static void clear();

    /// The file that a resource name stands for, or empty.
    static std::filesystem::path find(std::string_view name, std::string_view extension,
                                      std::string& why);

private:
    static Asset* loadAssetFile(std::string_view name, std::string& why);
    static GameObject* loadTemplateFile(std::string_view name, std::string& why);
};

}  // namespace engine
