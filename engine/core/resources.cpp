#include "engine/core/resources.h"

#include "engine/core/content.h"
#include "engine/core/log.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

Template::Template() : source(std::make_unique<Json>()) {}
Template::~Template() = default;

namespace {

// Shared by every world in the process (content does not change while the
// game runs); loads from several threads take turns. Recursive: a load
// reads the assets its fields name.
struct Store {
    std::recursive_mutex mutex;
    std::filesystem::path root;
    bool indexed = false;
    // "dir/stem" + extension → file.
    std::map<std::string, std::filesystem::path, std::less<>> files;
    // A bare "stem" + extension → file, when only one file in a folder has that stem.
    std::map<std::string, std::filesystem::path, std::less<>> stems;
    std::map<std::string, int, std::less<>> stemCount;
    // Each indexed file's full resource name, by its path.
    std::unordered_map<std::string, std::string> names;
    std::unordered_map<std::string, Resources::AssetFactory> factories;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> loaded;
    // Names whose load failed, with the reason: content does not change while
    // the game runs, so a failure is not read and parsed again on every ask.
    std::map<std::string, std::string, std::less<>> failed;
    // Assets made in code (synthesised clips, generated meshes): they belong to
    // no content folder, so pointing the resources elsewhere keeps them.
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> added;
    std::unordered_map<const GameObject*, Template*> templateRoots;
};

Store& store() {
    static Store s;
    return s;
}

// "cars/Hatchback.template.json" → ("cars/Hatchback", ".template.json")
bool splitName(const std::filesystem::path& rel, std::string& name, std::string& ext) {
    std::string s = rel.generic_string();
    // Pictures too: sprites and material textures are named like any resource.
    for (const char* e : {".asset.json", ".template.json", ".scene.json", ".png"}) {
        std::string_view ev(e);
        if (s.size() > ev.size() && s.compare(s.size() - ev.size(), ev.size(), ev) == 0) {
            name = s.substr(0, s.size() - ev.size());
            ext = e;
            return true;
        }
    }
    return false;
}

// The walk gives paths that start with the root as written, so the name
// is read off the path; resolving links on every file (relative()) made the
// first scene's load wait on thousands of file-system calls.
std::filesystem::path relativeToRoot(const std::filesystem::path& file,
                                     const std::filesystem::path& root) {
    std::filesystem::path rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") rel = std::filesystem::relative(file, root);
    return rel;
}

void index() {
    Store& s = store();
    if (s.indexed) return;
    s.indexed = true;
    s.files.clear();
    s.stems.clear();
    s.stemCount.clear();
    s.names.clear();
    std::error_code ec;
    if (s.root.empty() || !std::filesystem::is_directory(s.root, ec)) return;
    for (auto it = std::filesystem::recursive_directory_iterator(s.root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        std::string name, ext;
        if (!splitName(relativeToRoot(it->path(), s.root), name, ext)) continue;
        s.files[name + ext] = it->path();
        s.names[it->path().native()] = name;
        std::string stem = name.substr(name.find_last_of('/') + 1);
        if (stem != name) {
            s.stems[stem + ext] = it->path();
            s.stemCount[stem + ext]++;
        }
    }
    for (auto& [key, count] : s.stemCount)
        if (count > 1) s.stems.erase(key);  // ambiguous: the full name is needed
}

// The full resource name of a file found by find(): its path under the root
// without the extension. Loaded assets are kept under it, so every name that
// reaches a file reaches the same asset.
std::string fullName(const std::filesystem::path& file) {
    if (auto it = store().names.find(file.native()); it != store().names.end()) return it->second;
    std::string name, ext;
    splitName(std::filesystem::relative(file, store().root), name, ext);
    return name;
}

}  // namespace

void Resources::setContentRoot(std::filesystem::path root) {
    std::lock_guard lock(store().mutex);
    clear();
    store().root = std::move(root);
}

const std::filesystem::path& Resources::contentRoot() {
    std::lock_guard lock(store().mutex);
    return store().root;
}

void Resources::registerFactory(std::string typeName, AssetFactory factory) {
    std::lock_guard lock(store().mutex);
    store().factories[std::move(typeName)] = factory;
}

std::filesystem::path Resources::find(std::string_view name, std::string_view extension,
                                      std::string& why) {
    std::lock_guard lock(store().mutex);
    index();
    Store& s = store();
    std::string key = std::string(name) + std::string(extension);
    // A full name wins over a bare one: "Thing" is the file at the top, not "sub/Thing".
    if (auto it = s.files.find(key); it != s.files.end()) return it->second;
    if (auto it = s.stems.find(key); it != s.stems.end()) return it->second;
    if (s.stemCount.count(key) && s.stemCount.at(key) > 1)
        why = "resource name \"" + std::string(name) + "\" is ambiguous; give its folder too";
    else
        why = "no resource \"" + std::string(name) + "\" (" + std::string(extension) + ") under " +
              s.root.string();
    return {};
}

Asset* Resources::add(std::string name, std::unique_ptr<Asset> asset) {
    std::lock_guard lock(store().mutex);
    asset->setName(name);
    Asset* raw = asset.get();
    Store& s = store();
    s.failed.erase(name + ".asset");
    s.loaded.erase(name);
    s.added[std::move(name)] = std::move(asset);
    return raw;
}

Asset* Resources::loadAsset(std::string_view name, std::string& why) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    if (auto it = s.added.find(name); it != s.added.end()) return it->second.get();
    const std::string failKey = std::string(name) + ".asset";
    if (auto f = s.failed.find(failKey); f != s.failed.end()) {
        why = f->second;
        return nullptr;
    }
    Asset* a = loadAssetFile(name, why);
    if (!a) s.failed[failKey] = why;
    return a;
}

Asset* Resources::loadAssetFile(std::string_view name, std::string& why) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    if (auto it = s.loaded.find(name); it != s.loaded.end()) return it->second.get();
    std::filesystem::path file = find(name, ".asset.json", why);
    if (file.empty()) return nullptr;
    const std::string key = fullName(file);
    if (auto it = s.loaded.find(key); it != s.loaded.end()) return it->second.get();
    Json j;
    if (!content::readJsonFile(file, j, why)) return nullptr;
    ReflectContext ctx;
    ctx.file = file.string();
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        why = ctx.file + ": /type: an asset file names its \"type\"";
        return nullptr;
    }
    auto f = s.factories.find(j["type"].get<std::string>());
    if (f == s.factories.end()) {
        why = ctx.file + ": /type: unknown asset type \"" + j["type"].get<std::string>() + "\"";
        return nullptr;
    }
    std::unique_ptr<Asset> asset = f->second();
    asset->setName(key);
    // Registered first, so assets that refer to each other in a cycle terminate.
    Asset* raw = asset.get();
    s.loaded[key] = std::move(asset);
    static const Json kEmpty = Json::object();
    const Json& fields = j.contains("fields") ? j["fields"] : kEmpty;
    if (fields.is_object()) {
        Reflector r(fields, "/fields", ctx);
        raw->reflect(r);
        r.rejectUnknown();
    } else {
        ctx.error("/fields", "expected an object of field values");
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "fields")
            ctx.error("/" + it.key(), "unknown field \"" + it.key() + "\"");
    if (!ctx.errors.empty()) {
        why = ctx.errors.front();
        for (size_t i = 1; i < ctx.errors.size(); ++i) why += "\n" + ctx.errors[i];
        s.loaded.erase(key);
        return nullptr;
    }
    return raw;
}

GameObject* Resources::loadTemplate(std::string_view name, std::string& why) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    const std::string failKey = std::string(name) + ".template";
    if (auto f = s.failed.find(failKey); f != s.failed.end()) {
        why = f->second;
        return nullptr;
    }
    GameObject* root = loadTemplateFile(name, why);
    if (!root) s.failed[failKey] = why;
    return root;
}

GameObject* Resources::loadTemplateFile(std::string_view name, std::string& why) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    std::string key = std::string(name) + ".template";
    if (auto it = s.loaded.find(key); it != s.loaded.end())
        return static_cast<Template*>(it->second.get())->root();
    std::filesystem::path file = find(name, ".template.json", why);
    if (file.empty()) return nullptr;
    key = fullName(file) + ".template";
    if (auto it = s.loaded.find(key); it != s.loaded.end())
        return static_cast<Template*>(it->second.get())->root();
    auto t = std::make_unique<Template>();
    t->file = file.string();
    if (!content::readJsonFile(file, *t->source, why)) return nullptr;
    t->setName(fullName(file));
    Template* raw = t.get();
    s.loaded[key] = std::move(t);
    if (!content::buildTemplate(*raw, *raw->source, raw->file, why)) {
        s.loaded.erase(key);
        return nullptr;
    }
    s.templateRoots[raw->root()] = raw;
    return raw->root();
}

Template* Resources::templateOf(const GameObject& root) {
    std::lock_guard lock(store().mutex);
    auto& m = store().templateRoots;
    auto it = m.find(&root);
    return it == m.end() ? nullptr : it->second;
}

void Resources::unload(std::string_view name) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    if (auto it = s.added.find(name); it != s.added.end()) {
        s.added.erase(it);
        return;
    }
    // Unloading asks for a fresh read next time, failed or not.
    s.failed.erase(std::string(name) + ".asset");
    s.failed.erase(std::string(name) + ".template");
    auto it = s.loaded.find(name);
    if (it == s.loaded.end()) {
        // Loaded under its full name, perhaps reached by a bare one.
        std::string why;
        std::filesystem::path file = find(name, ".asset.json", why);
        if (!file.empty()) it = s.loaded.find(fullName(file));
    }
    if (it == s.loaded.end()) return;
    if (auto* t = dynamic_cast<Template*>(it->second.get())) s.templateRoots.erase(t->root());
    s.loaded.erase(it);
}

void Resources::clear() {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    s.templateRoots.clear();
    s.loaded.clear();
    s.failed.clear();
    s.indexed = false;
}

}  // namespace engine
