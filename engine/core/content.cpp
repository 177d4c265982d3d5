/*
 * Turns JSON into trees of game objects and back. loadSceneJson, buildTemplate and clone each set
 * up a TreeBuilder with a list of pending fields and a list of nested builders; the builder makes
 * the objects and components, and fillPending then reads the fields, once references have
 * something to point at. If the outer builder has gathered errors, the objects made are discarded.
 * clone takes the same path, after first writing the original to JSON through a SaveContext.
 * Pending entries point into the JSON and at builders, so both must outlive fillPending.
 */
#include "engine/core/content.h"

#include "engine/core/component_registry.h"
#include "engine/core/json_parts.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

namespace engine::content {
namespace {

// The JSON of a value the content code holds (a pose, a tag), not a field.
template <class T>
Json writeValue(Reflector& w, T value) {
    // The parameter is taken by value, which gives fieldOf a named variable even when the caller
    // passes a temporary.
    return w.write(fieldOf(value));
}

}  // namespace

namespace {

std::string lineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Makes a key usable as one step of a JSON Pointer, where "/" separates steps and "~" starts an
// escape. Override keys are paths themselves: "Body/Wheel" becomes "Body~1Wheel".
std::string escapePointer(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Content is far shallower than these; deeper nesting is a broken or hostile
// file, and would run the recursive readers out of stack.
constexpr int kMaxJsonDepth = 128;
// Each level of children costs two JSON levels, the list and the entry, so 48 objects deep is
// about 97 JSON levels in a scene and fits under the limit above. A placed template adds object
// levels without deepening the scene's JSON, hence the separate count.
constexpr int kMaxTreeDepth = 48;
// A level is a few kilometres across; beyond this float precision is gone
// and the builders' sizes and counts grow without bound.
constexpr float kMaxCoordinate = 100000;  // m
// Compared with the absolute value, so a mirrored object with a negative scale passes.
constexpr float kMaxScale = 10000;

// The byte offset where nesting first goes deeper than kMaxJsonDepth, or npos.
size_t tooDeepAt(const std::string& text) {
    // A plain scan that runs before the parser, so it must know strings: a bracket inside quotes
    // does not count, and a backslash skips the next character so that an escaped quote does not
    // end the string.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 128 open brackets pass; the 129th returns its offset.
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// "notes" is free text for whoever edits the content (what a car stands for);
// the loader skips it.
const std::initializer_list<std::string_view> kEntryKeys = {
    "name",       "tag",      "layer",    "active",    "position",     "rotation", "scale",
    "components", "children", "template", "overrides", "survivesLoad", "rect",     "notes"};

// Builds one file's object trees. Objects are made first and every field is
// filled afterwards, so references may point forwards in the file.
class TreeBuilder : public ReflectContext {
public:
    // Templates and copies name their parts from their root (""); scenes from the top.
    TreeBuilder(World* world, std::string label, bool rootRelative)
        : world_(world), rootRelative_(rootRelative) {
        file = std::move(label);
    }

    // Null while a template is built. standalone_ must then be set before the first build, as
    // makeObject puts the new objects there.
    World* world_;
    std::vector<std::unique_ptr<GameObject>>* standalone_ = nullptr;  // template objects
    // Filled on the root builder alone, with the objects of nested builders included, so that a
    // broken scene can be taken out again.
    std::vector<GameObject*> created_;
    // Set by clone: the things outside the copied tree that its "$ext" numbers index into.
    std::vector<Object*>* externals_ = nullptr;

    // A component whose fields are still to be read. `node` points into the JSON being loaded, and
    // `context` is the builder whose paths its references are looked up in.
    struct Pending {
        Component* component;
        const Json* node;
        std::string pointer;
        TreeBuilder* context;
        bool partial;  // overrides: only the fields given
    };
    // Owned by the function that starts the build and shared by its nested builders, so one pass
    // fills everything in order.
    std::vector<Pending>* pending_ = nullptr;
    // Keeps nested builders alive after buildInstance returns, because pending entries still name
    // them as context.
    std::vector<std::unique_ptr<TreeBuilder>>* nested_ = nullptr;
    // The outermost builder, which holds the shared depth count and the list of created objects.
    TreeBuilder* root_ = this;

    // "." means the root, stored under the empty path in root-relative builders. An ambiguous path
    // sets `why`; a plain miss leaves it alone, so the caller can word that error itself.
    GameObject* findObject(std::string_view path, std::string& why) override {
        std::string key(path);
        if (key == ".") key.clear();
        if (duplicates_.count(key)) {
            why = "reference \"" + key + "\" is ambiguous: two objects have that path";
            return nullptr;
        }
        auto it = paths_.find(key);
        return it == paths_.end() ? nullptr : it->second;
    }

    Object* external(int index, std::string& why) override {
        // externals_ stays null outside clone, so no index is accepted while a scene or template
        // file is loaded.
        if (!externals_ || index < 0 || index >= static_cast<int>(externals_->size())) {
            why = "bad external reference";
            return nullptr;
        }
        return (*externals_)[index];
    }

    // The new object belongs to the world, or to the standalone list when there is none; the
    // returned pointer owns nothing.
    GameObject* makeObject(const std::string& name, Transform* parent) {
        GameObject* o;
        if (world_) {
            o = world_->createObject(name, parent);
        } else {
            standalone_->push_back(std::make_unique<GameObject>(name));
            o = standalone_->back().get();
            if (parent) o->transform().setParent(parent, false);
        }
        root_->created_.push_back(o);
        return o;
    }

    // Two children called "Wheel" under "Car" both give "Car/Wheel". The first stays in paths_,
    // but the path is marked as duplicate, so later lookups refuse it instead of picking one.
    void registerPath(const std::string& path, GameObject* o, const std::string& ptr) {
        if (!paths_.emplace(path, o).second) {
            duplicates_.insert(path);
            error(ptr, "duplicate object path \"" + path + "\"");
        }
    }

    // `path` is this object's path within the file.
    GameObject* build(const Json& e, const std::string& ptr, Transform* parent,
                      const std::string& path, bool isRoot) {
        if (!e.is_object()) {
            error(ptr, "expected an object entry");
            return nullptr;
        }
        // Counted over the whole file, templates placed in it included.
        if (root_->depth_ >= kMaxTreeDepth) {
            error(ptr, "objects nested deeper than " + std::to_string(kMaxTreeDepth) + " levels");
            return nullptr;
        }
        // Counted here and not in buildEntry, which returns from several places; this way the
        // count goes down again on each of them.
        ++root_->depth_;
        GameObject* o = buildEntry(e, ptr, parent, path, isRoot);
        --root_->depth_;
        return o;
    }

    // An entry with a "template" key goes to buildInstance. Any other makes a fresh object,
    // registers its path, and then adds components and children.
    GameObject* buildEntry(const Json& e, const std::string& ptr, Transform* parent,
                           const std::string& path, bool isRoot) {
        Reflector top(e, ptr, *this);
        if (auto t = e.find("template"); t != e.end()) return buildInstance(e, ptr, parent, path);

        std::string name = "GameObject";
        top.read(e.value("name", Json("GameObject")), name, ptr + "/name");
        GameObject* o = makeObject(name, parent);
        // The root of a template or copy gets the empty path, so its child is "Body" and not
        // "Car/Body". Inner references therefore keep working when the copy is renamed.
        std::string myPath = isRoot && rootRelative_ ? std::string() : joinPath(path, name);
        registerPath(myPath, o, ptr);
        applyCommon(e, ptr, *o, top);

        if (auto r = e.find("rect"); r != e.end()) {
            const auto* info = ComponentRegistry::instance().find("RectTransform");
            if (!info) {
                error(ptr + "/rect", "no RectTransform type is registered");
            } else {
                // Made from the registry by name, so this code needs no header for the class. Its
                // fields wait in the pending list like those of other components.
                Component* t =
                    o->addComponent(ComponentRegistry::instance().create(*info), info->hookMask);
                pending_->push_back({t, &*r, ptr + "/rect", this, false});
            }
        }

        addParts(e, ptr, *o, myPath);
        top.rejectUnknown(kEntryKeys);
        return o;
    }

    static std::string joinPath(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Starts from the pose the object already has, so a key left out keeps its value; on an
    // instance that is the template's pose. If a position or scale is out of range, none of the
    // three is applied.
    void applyPose(const Json& e, const std::string& ptr, GameObject& o, Reflector& top) {
        Vec3 p = o.transform().localPosition();
        Quat q = o.transform().localRotation();
        Vec3 s = o.transform().localScale();
        if (auto it = e.find("position"); it != e.end()) top.read(*it, p, ptr + "/position");
        if (auto it = e.find("rotation"); it != e.end()) top.read(*it, q, ptr + "/rotation");
        if (auto it = e.find("scale"); it != e.end()) top.read(*it, s, ptr + "/scale");
        for (int i = 0; i < 3; ++i) {
            if (std::abs(p[i]) > kMaxCoordinate) {
                error(ptr + "/position", "out of range: more than " +
                                             std::to_string(static_cast<int>(kMaxCoordinate)) +
                                             " m from the origin");
                return;
            }
            if (std::abs(s[i]) > kMaxScale) {
                error(ptr + "/scale", "out of range: more than " +
                                          std::to_string(static_cast<int>(kMaxScale)) + " times");
                return;
            }
        }
        o.transform().setLocalPosition(p);
        o.transform().setLocalRotation(q);
        o.transform().setLocalScale(s);
    }

    // Shared by fresh objects and template instances. Keys that are absent change nothing, so an
    // instance keeps the template's tag, layer and active state unless its entry names them.
    void applyCommon(const Json& e, const std::string& ptr, GameObject& o, Reflector& top) {
        if (auto it = e.find("tag"); it != e.end()) {
            std::string tag;
            top.read(*it, tag, ptr + "/tag");
            o.setTag(tag);
        }
        if (auto it = e.find("layer"); it != e.end()) {
            Layer layer{o.layer()};
            top.read(*it, layer, ptr + "/layer");
            o.setLayer(layer.value);
        }
        if (auto it = e.find("active"); it != e.end()) {
            bool active = true;
            top.read(*it, active, ptr + "/active");
            o.setActive(active);
        }
        if (auto it = e.find("notes"); it != e.end()) {
            // An author's note (what real car a template stands for): checked
            // to be text, kept nowhere.
            std::string notes;
            top.read(*it, notes, ptr + "/notes");
        }
        if (auto it = e.find("survivesLoad"); it != e.end()) {
            bool keep = false;
            top.read(*it, keep, ptr + "/survivesLoad");
            // Can switch the flag on but not off: false on an instance leaves a true from the
            // template in place.
            if (keep) o.setSurvivesSceneLoad(true);
        }
        applyPose(e, ptr, o, top);
    }

    // Attaches the component at once but queues its fields, which may refer to objects further
    // down the file.
    void addComponent(GameObject& o, const Json& c, const std::string& ptr) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error(ptr, "a component needs a \"type\" name");
            return;
        }
        std::string type = c["type"].get<std::string>();
        const auto* info = ComponentRegistry::instance().find(type);
        if (!info || !info->create) {
            error(ptr + "/type", "unknown component type \"" + type + "\"");
            return;
        }
        Component* comp =
            o.addComponent(ComponentRegistry::instance().create(*info), info->hookMask);
        // Applied here, not through reflect; fillPending merely accepts "enabled" and "type" as
        // known keys.
        if (auto en = c.find("enabled"); en != c.end()) {
            if (en->is_boolean())
                comp->setEnabled(en->get<bool>());
            else
                error(ptr + "/enabled", "expected true or false");
        }
        pending_->push_back({comp, &c, ptr, this, false});
    }

    // Builds the template's own JSON once more with an inner builder, then lays the entry's name,
    // common settings, overrides and extra parts over the result. The inner builder has its own
    // path table, so equal part names in two instances do not clash.
    GameObject* buildInstance(const Json& e, const std::string& ptr, Transform* parent,
                              const std::string& path) {
        std::string name;
        if (!e["template"].is_string()) {
            error(ptr + "/template", "expected a template name");
            return nullptr;
        }
        std::string templateName = e["template"].get<std::string>();
        std::string why;
        GameObject* proto = Resources::loadTemplate(templateName, why);
        Template* t = proto ? Resources::templateOf(*proto) : nullptr;
        if (!t) {
            error(ptr + "/template", why.empty() ? "no template \"" + templateName + "\"" : why);
            return nullptr;
        }
        // The instance's parts resolve their own references inside the template.
        auto inner = std::make_unique<TreeBuilder>(world_, t->file, true);
        // Sharing these lists puts the template's fields into the same pass as the scene's, ahead
        // of this entry's overrides.
        inner->standalone_ = standalone_;
        inner->pending_ = pending_;
        inner->nested_ = nested_;
        inner->root_ = root_;
        TreeBuilder* innerRaw = inner.get();
        // The list takes ownership, while innerRaw stays valid: the builder lives on the heap and
        // does not move when the vector grows.
        nested_->push_back(std::move(inner));
        // The empty pointer makes error positions count from the template's own entry, not from
        // the scene's.
        GameObject* o = innerRaw->build(*t->source, "", parent, std::string(), true);
        // Moved up to this builder, because the loading functions look at the errors of the
        // outermost one. Clearing the inner list keeps them from being reported twice.
        if (!innerRaw->errors.empty()) {
            for (auto& err : innerRaw->errors) errors.push_back(err);
            innerRaw->errors.clear();
        }
        if (!o) return nullptr;

        Reflector top(e, ptr, *this);
        if (auto it = e.find("name"); it != e.end()) {
            top.read(*it, name, ptr + "/name");
            o->setName(name);
        }
        applyCommon(e, ptr, *o, top);
        // Taken after the rename, so paths use the final name. A template placed as "Rival" under
        // "Grid" registers "Grid/Rival", and its part "Body" becomes "Grid/Rival/Body".
        std::string myPath = joinPath(path, o->name());
        registerPath(myPath, o, ptr);
        // Parts of the instance can be referred to from the scene by path.
        for (auto& [sub, obj] : innerRaw->paths_)
            if (!sub.empty()) registerPath(std::string(myPath).append("/").append(sub), obj, ptr);

        // Must come after the inner build: the override entries then sit behind the template's own
        // in the pending list, and the later value wins.
        if (auto ov = e.find("overrides"); ov != e.end())
            applyOverrides(*ov, ptr + "/overrides", *innerRaw);
        // Parts the scene adds to its copy (a computer driver on a car); their
        // references are the scene's.
        addParts(e, ptr, *o, myPath);
        top.rejectUnknown(kEntryKeys);
        return o;
    }

    // `path` is the path of `o` itself and serves as the prefix for its children. A list of the
    // wrong kind is reported, and the other list is still read.
    void addParts(const Json& e, const std::string& ptr, GameObject& o, const std::string& path) {
        if (auto cs = e.find("components"); cs != e.end()) {
            if (!cs->is_array()) {
                error(ptr + "/components", "expected a list");
            } else {
                for (size_t i = 0; i < cs->size(); ++i)
                    addComponent(o, (*cs)[i], ptr + "/components/" + std::to_string(i));
            }
        }
        if (auto ch = e.find("children"); ch != e.end()) {
            if (!ch->is_array()) {
                error(ptr + "/children", "expected a list");
            } else {
                for (size_t i = 0; i < ch->size(); ++i)
                    build((*ch)[i], ptr + "/children/" + std::to_string(i), &o.transform(), path,
                          false);
            }
        }
    }

    // Two levels of keys, part path and then component type, lead to the fields to change. The
    // part is looked up in the inner builder, so its path is relative to the template's root. A
    // bad key is reported and skipped, so one load can list several mistakes.
    void applyOverrides(const Json& ov, const std::string& ptr, TreeBuilder& inner) {
        if (!ov.is_object()) {
            error(ptr, "expected an object of part paths");
            return;
        }
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            std::string partPtr = ptr + "/" + escapePointer(it.key());
            std::string why;
            GameObject* part = inner.findObject(it.key(), why);
            if (!part) {
                error(partPtr, why.empty() ? "no part \"" + it.key() + "\" in the template" : why);
                continue;
            }
            if (!it->is_object()) {
                error(partPtr, "expected an object of component types");
                continue;
            }
            for (auto c = it->begin(); c != it->end(); ++c) {
                std::string cPtr = partPtr + "/" + escapePointer(c.key());
                const auto* info = ComponentRegistry::instance().find(c.key());
                // Matches the exact class, not derived ones. The loop does not stop at a hit, so
                // with several components of one type the last is changed.
                Component* target = nullptr;
                if (info)
                    for (auto& comp : part->components())
                        if (std::type_index(typeid(*comp)) == info->type) target = comp.get();
                if (!target) {
                    error(cPtr, "the part has no component \"" + c.key() + "\"");
                    continue;
                }
                // `this` is the context, not the inner builder, so a reference in an override is
                // looked up among the paths of the file that wrote it.
                pending_->push_back({target, &*c, cPtr, this, true});
            }
        }
    }

    // Object by path within this builder's file. The empty key occurs in root-relative builders,
    // for the root.
    std::map<std::string, GameObject*> paths_;
    std::set<std::string> duplicates_;
    bool rootRelative_;
    int depth_ = 0;  // on the root builder: objects open above the current one
};

// Fills every component's fields once all objects exist.
void fillPending(std::vector<TreeBuilder::Pending>& pending) {
    // List order matters, since an override is read into the same component after the template's
    // values and replaces them.
    for (auto& p : pending) {
        // The context is the builder that queued the entry, so references inside a template find
        // that template's parts even when several copies stand in one scene.
        Reflector r(*p.node, p.pointer, *p.context);
        p.component->reflect(r);
        if (p.partial)
            r.rejectUnknown();
        else
            r.rejectUnknown({"type", "enabled"});
    }
}

// Shows the first 20 errors, one per line; with 23 a last line says "(3 more)".
std::string joinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (size_t i = 0; i < errors.size() && i < 20; ++i) out += (i ? "\n" : "") + errors[i];
    if (errors.size() > 20) out += "\n(" + std::to_string(errors.size() - 20) + " more)";
    return out;
}

// Saving a tree for a copy: references inside it become paths, others externals.
class SaveContext : public ReflectContext {
public:
    // Objects inside the saved tree with their paths from the root, which has the empty path. Must
    // be filled by collectPaths before saveEntry, since a reference may point at an object written
    // later.
    std::unordered_map<const GameObject*, std::string> paths;
    // The position in this list is the number written as "$ext". clone hands the list to its
    // builder, which turns the number back into the pointer.
    std::vector<Object*> externals;
    // True for clone, which can carry pointers; false for save, whose output must stand as text,
    // so references out of the tree become names.
    bool forCopy = true;

    // The root's empty path is written as ".", which findObject turns back into the empty path. A
    // target outside the tree becomes {"$ext": 0} for the first one, {"$ext": 1} for the next.
    Json referenceTo(const GameObject* target) override {
        auto it = paths.find(target);
        if (it != paths.end()) return it->second.empty() ? Json(".") : Json(it->second);
        if (!forCopy) return target->name();
        externals.push_back(const_cast<GameObject*>(target));
        return Json{{"$ext", static_cast<int>(externals.size() - 1)}};
    }
    // A copy shares the same asset through its pointer, while a saved file refers to it by name.
    Json referenceTo(const Asset* target) override {
        if (!forCopy) return Json{{"asset", target->name()}};
        externals.push_back(const_cast<Asset*>(target));
        return Json{{"$ext", static_cast<int>(externals.size() - 1)}};
    }
    Json referenceTo(const Component* target) override {
        // Inside the tree the object's path finds the copy's component; outside
        // it the component itself is kept, so a second one of a type stays second.
        if (!forCopy || paths.count(&target->gameObject()))
            return referenceTo(&target->gameObject());
        externals.push_back(const_cast<Component*>(target));
        return Json{{"$ext", static_cast<int>(externals.size() - 1)}};
    }
};

// Uses the same joinPath as the builder, so the paths written into references match those
// registered when the JSON is read back.
void collectPaths(const GameObject& o, const std::string& path, SaveContext& ctx) {
    ctx.paths[&o] = path;
    for (Transform* c : o.transform().children())
        collectPaths(c->gameObject(), TreeBuilder::joinPath(path, c->gameObject().name()), ctx);
}

// Writes the keys buildEntry reads. Tag, layer, active and survivesLoad are left out at their
// defaults, while the pose is always written.
Json saveEntry(const GameObject& o, SaveContext& ctx) {
    Json e = Json::object();
    e["name"] = o.name();
    if (o.tag() != "Untagged") e["tag"] = o.tag();
    if (o.layer() != 0) e["layer"] = o.layer();
    if (!o.activeSelf()) e["active"] = false;
    if (o.survivesSceneLoad()) e["survivesLoad"] = true;
    const Transform& t = o.transform();
    Reflector w(e, ctx);
    e["position"] = writeValue(w, t.localPosition());
    e["rotation"] = writeValue(w, t.localRotation());
    e["scale"] = writeValue(w, t.localScale());
    // A class derived from Transform has fields beyond the pose; they go under "rect", which
    // buildEntry reads into a RectTransform.
    if (typeid(t) != typeid(Transform)) {
        Json rect = Json::object();
        Reflector rw(rect, ctx);
        // reflect is not const because the same function also loads; with a writing Reflector it
        // is used here to save.
        const_cast<Transform&>(t).reflect(rw);
        e["rect"] = rect;
    }
    Json comps = Json::array();
    auto& reg = ComponentRegistry::instance();
    for (auto& c : o.components()) {
        // The transform is already covered by the pose and "rect", and writing it again would give
        // the copy a second one.
        if (c.get() == &t || c->destroyed()) continue;
        Json cj = Json::object();
        cj["type"] = reg.typeName(*c);
        if (!c->enabled()) cj["enabled"] = false;
        Reflector cw(cj, ctx);
        c->reflect(cw);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) e["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* c : t.children())
        if (!c->gameObject().destroyed()) kids.push_back(saveEntry(c->gameObject(), ctx));
    if (!kids.empty()) e["children"] = std::move(kids);
    return e;
}

}  // namespace

bool readJsonFile(const std::filesystem::path& file, Json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // Read straight into one string of the file's size: a stream copy
    // between buffers cost a scene of a megabyte twice over.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        in.read(text.data(), size);
        // Cuts the text to what was really read, in case fewer bytes arrived than the size
        // promised.
        text.resize(static_cast<size_t>(in.gcount()));
    } else {
        // Not a plain file (a pipe): read what comes.
        in.clear();
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Has to come before parsing, as the limit protects the recursive readers from running out of
    // stack.
    if (const size_t at = tooDeepAt(text); at != std::string::npos) {
        error = file.string() + ": " + lineAndColumn(text, at) + ": nested deeper than " +
                std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = parseJsonInParts(text);
    } catch (const Json::parse_error& e) {
        // The parser's message gives its own position before the first colon. That part is cut
        // off, since line and column already stand in front.
        error = file.string() + ": " + lineAndColumn(text, e.byte) + ": not valid JSON (" +
                std::string(e.what()).substr(std::string(e.what()).find(':') + 2) + ")";
        return false;
    } catch (const Json::exception& e) {
        // A number too large for a double (1e999) is no parse error but is still broken.
        error = file.string() + ": not valid JSON (" +
                std::string(e.what()).substr(std::string(e.what()).find(']') + 2) + ")";
        return false;
    }
    return true;
}

bool loadScene(World& world, const std::filesystem::path& file, std::string& error) {
    Json scene;
    if (!readJsonFile(file, scene, error)) return false;
    return loadSceneJson(world, scene, file.string(), error);
}

// Makes the objects, fills the fields, and keeps the scene only if neither step left an error in
// the builder. Errors are gathered instead of stopping at the first, so one load reports many.
bool loadSceneJson(World& world, const Json& scene, const std::string& fileLabel,
                   std::string& error) {
    TreeBuilder b(&world, fileLabel, false);
    std::vector<TreeBuilder::Pending> pending;
    std::vector<std::unique_ptr<TreeBuilder>> nested;
    b.pending_ = &pending;
    b.nested_ = &nested;
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        b.error("", "a scene is an object with an \"objects\" list");
    } else {
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                b.error("/" + it.key(), "unknown field \"" + it.key() + "\"");
        // The batch stays open until the fields are filled or the objects of a broken file are
        // destroyed.
        world.beginBatch();
        const Json& objects = scene["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            b.build(objects[i], "/objects/" + std::to_string(i), nullptr, "", false);
        if (b.errors.empty()) fillPending(pending);
        // Asked again because filling the fields can add errors of its own, such as an unknown
        // key.
        if (!b.errors.empty()) {
            // Nothing of a broken file stays in the world, and no hook ran for it.
            // Roots are picked first: destroying one frees its children, which
            // are in the same list.
            std::vector<Ref<GameObject>> roots;
            for (GameObject* o : b.created_)
                if (!o->transform().parent()) roots.emplace_back(o);
            for (auto& r : roots)
                if (r) world.destroyImmediate(r.get());
        }
        world.endBatch();
    }
    if (b.errors.empty()) return true;
    error = joinErrors(b.errors);
    return false;
}

// Builds without a world; the objects belong to out.objects, with the root first because a parent
// is made before its children. On failure the list is emptied, so no half-built template remains.
bool buildTemplate(Template& out, const Json& entry, const std::string& fileLabel,
                   std::string& error) {
    TreeBuilder b(nullptr, fileLabel, true);
    std::vector<TreeBuilder::Pending> pending;
    std::vector<std::unique_ptr<TreeBuilder>> nested;
    b.pending_ = &pending;
    b.nested_ = &nested;
    b.standalone_ = &out.objects;
    b.build(entry, "", nullptr, "", true);
    if (b.errors.empty()) fillPending(pending);
    if (b.errors.empty()) return true;
    out.objects.clear();
    error = joinErrors(b.errors);
    return false;
}

// Copies by saving the original to JSON and building that again, so whatever reflect does not
// visit is not carried over. References inside the tree lead to the copy's own parts, and those
// leaving it keep their targets. Returns null with `error` set on failure.
GameObject* clone(World& world, const GameObject& original, Transform* parent, std::string& error) {
    SaveContext save;
    collectPaths(original, "", save);
    Json entry = saveEntry(original, save);
    if (!parent) {
        // A copy at the top stands where the original stands in the world,
        // not at the original's values relative to its parent.
        Reflector w(entry, save);
        // With an unrotated, unscaled parent at (10, 0, 0) and the original at (1, 0, 0) below it,
        // the copy is placed at (11, 0, 0). When a new parent is given, the local values stay as
        // they are and apply below that parent.
        const Transform& t = original.transform();
        entry["position"] = writeValue(w, t.position());
        entry["rotation"] = writeValue(w, t.rotation());
        entry["scale"] = writeValue(w, t.lossyScale());
    }

    TreeBuilder b(&world, "copy of " + original.name(), true);
    std::vector<TreeBuilder::Pending> pending;
    std::vector<std::unique_ptr<TreeBuilder>> nested;
    b.pending_ = &pending;
    b.nested_ = &nested;
    b.externals_ = &save.externals;
    world.beginBatch();
    GameObject* o = b.build(entry, "", parent, "", true);
    if (b.errors.empty()) fillPending(pending);
    if (!b.errors.empty()) {
        // Destroying the root takes its children along, and it happens before the batch ends.
        if (o) world.destroyImmediate(o);
        o = nullptr;
        error = joinErrors(b.errors);
    }
    world.endBatch();
    return o;
}

// Unlike clone, keeps the root's local pose and writes references out of the tree as names,
// because the result holds no pointers.
Json save(const GameObject& root) {
    SaveContext ctx;
    ctx.forCopy = false;
    collectPaths(root, "", ctx);
    return saveEntry(root, ctx);
}

}  // namespace engine::content
