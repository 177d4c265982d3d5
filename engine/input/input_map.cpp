/*
 * Turns the JSON form of an input map into named axes and buttons, and looks those names up again.
 * load() and parse() differ only in where the JSON comes from: both hand the parsed root to a
 * Reader, which walks it from the top, checks the fields and adds finished definitions to a local
 * InputMap. Reader methods return false on the first problem, and that false travels straight up
 * the call chain. The caller's map is replaced only once the whole document has passed.
 */
#include "engine/input/input_map.h"

#include "engine/core/content.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace engine {
namespace {

using nlohmann::json;

// Collects the first error with its place; every reader stops once one is set.
struct Reader {
    // A reference, so the string must outlive the Reader. In load() it binds to a temporary, which
    // the brace initialisation there keeps alive as long as the Reader itself.
    const std::string& file;
    std::string error;

    // Returns false in every case, so a check can report and leave in one statement. An empty
    // pointer, which stands for the document root, is printed as "/".
    bool fail(const std::string& ptr, const std::string& reason) {
        if (error.empty()) error = file + ": " + (ptr.empty() ? "/" : ptr) + ": " + reason;
        return false;
    }

    // Refuses misspelt fields, which would otherwise be ignored and leave a default in force. The
    // value must already be known to be an object, because key() throws on array iterators.
    bool onlyKeys(const json& j, const std::string& ptr, std::initializer_list<const char*> keys) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) return fail(ptr + "/" + it.key(), "unknown field");
        }
        return true;
    }

    // An absent field is fine and leaves out at the default its struct was built with; only a
    // present value of the wrong type fails. No range is checked here.
    bool number(const json& j, const char* key, const std::string& ptr, float& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number()) return fail(ptr + "/" + key, "expected a number");
        out = it->get<float>();
        return true;
    }

    bool boolean(const json& j, const char* key, const std::string& ptr, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return fail(ptr + "/" + key, "expected true or false");
        out = it->get<bool>();
        return true;
    }

    // Reads an optional list of names and turns each into an enum value through lookup, which
    // gives an empty optional for a name it does not know. Results are appended and repeated names
    // are kept. Errors point at the element: a bad second entry in "keys" of the first button is
    // reported at /buttons/0/keys/1.
    template <class E, class Lookup>
    bool names(const json& j, const char* key, const std::string& ptr, std::vector<E>& out,
               Lookup lookup, const char* what) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        const std::string p = ptr + "/" + key;
        if (!it->is_array()) return fail(p, "expected a list of names");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& n = (*it)[i];
            const std::string pi = p + "/" + std::to_string(i);
            if (!n.is_string()) return fail(pi, "expected a name");
            auto v = lookup(n.get<std::string>());
            if (!v)
                return fail(pi,
                            std::string("unknown ") + what + " \"" + n.get<std::string>() + "\"");
            out.push_back(*v);
        }
        return true;
    }

    // Unlike number() and names(), a missing field is an error here, so a caller with an optional
    // axis has to test for it first. A value that is not a string takes the same path as an
    // unknown name.
    bool padAxis(const json& j, const char* key, const std::string& ptr, PadAxis& out) {
        auto it = j.find(key);
        if (it == j.end()) return fail(ptr, std::string("missing \"") + key + "\"");
        auto v = it->is_string() ? padAxisFromName(it->get<std::string>()) : std::nullopt;
        if (!v)
            return fail(ptr + "/" + key,
                        "expected a pad axis name (LeftX, LeftY, RightX, "
                        "RightY, LeftTrigger, RightTrigger)");
        out = *v;
        return true;
    }

    // Fills s in place. The type picks which of s.keys, s.pad and s.mouse is read, along with the
    // set of fields allowed; the other two keep their defaults.
    bool source(const json& j, const std::string& ptr, AxisSource& s) {
        if (!j.is_object()) return fail(ptr, "expected an object");
        auto type = j.find("type");
        if (type == j.end() || !type->is_string())
            return fail(ptr + "/type", "expected \"keys\", \"pad\" or \"mouse\"");
        const std::string t = type->get<std::string>();
        if (!boolean(j, "invert", ptr, s.invert)) return false;
        if (t == "keys") {
            s.kind = AxisSource::Kind::Keys;
            auto& k = s.keys;
            return onlyKeys(j, ptr,
                            {"type", "invert", "negative", "positive", "negativePad", "positivePad",
                             "gravity", "sensitivity", "snap"}) &&
                   names(j, "negative", ptr, k.negative, keyFromName, "key") &&
                   names(j, "positive", ptr, k.positive, keyFromName, "key") &&
                   names(j, "negativePad", ptr, k.negativePad, padButtonFromName, "pad button") &&
                   names(j, "positivePad", ptr, k.positivePad, padButtonFromName, "pad button") &&
                   number(j, "gravity", ptr, k.gravity) &&
                   number(j, "sensitivity", ptr, k.sensitivity) && boolean(j, "snap", ptr, k.snap);
        }
        if (t == "pad") {
            s.kind = AxisSource::Kind::Pad;
            auto& p = s.pad;
            if (!onlyKeys(j, ptr,
                          {"type", "invert", "axis", "negativeAxis", "deadZone", "scale"}) ||
                !padAxis(j, "axis", ptr, p.axis))
                return false;
            if (j.contains("negativeAxis")) {
                p.hasNegative = true;
                if (!padAxis(j, "negativeAxis", ptr, p.negativeAxis)) return false;
            }
            if (!number(j, "deadZone", ptr, p.deadZone) || !number(j, "scale", ptr, p.scale))
                return false;
            // Checked after reading, so the default goes through the same test. The travel beyond
            // the dead zone is rescaled to 0..1: a zone of 0.2 leaves 0.8 to stretch, while a zone
            // of 1 would leave nothing.
            if (p.deadZone < 0.0f || p.deadZone >= 1.0f)
                return fail(ptr + "/deadZone", "expected a value from 0 up to (not including) 1");
            return true;
        }
        if (t == "mouse") {
            s.kind = AxisSource::Kind::Mouse;
            if (!onlyKeys(j, ptr, {"type", "invert", "axis", "sensitivity"})) return false;
            auto a = j.find("axis");
            std::string an = a != j.end() && a->is_string() ? a->get<std::string>() : "";
            if (an == "X")
                s.mouse.axis = MouseAxis::X;
            else if (an == "Y")
                s.mouse.axis = MouseAxis::Y;
            else if (an == "Wheel")
                s.mouse.axis = MouseAxis::Wheel;
            else
                return fail(ptr + "/axis", "expected \"X\", \"Y\" or \"Wheel\"");
            return number(j, "sensitivity", ptr, s.mouse.sensitivity);
        }
        return fail(ptr + "/type", "unknown source type \"" + t + "\"");
    }

    bool name(const json& j, const std::string& ptr, std::string& out) {
        auto it = j.find("name");
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
            return fail(ptr + "/name", "expected a name");
        out = it->get<std::string>();
        return true;
    }

    // Both lists are optional, so an empty object gives an empty map. out has to start empty, as
    // the duplicate checks look at what is already in it.
    bool map(const json& root, InputMap& out) {
        if (!root.is_object()) return fail("", "expected an object with \"axes\" and \"buttons\"");
        if (!onlyKeys(root, "", {"axes", "buttons"})) return false;
        if (auto axes = root.find("axes"); axes != root.end()) {
            if (!axes->is_array()) return fail("/axes", "expected a list");
            for (size_t i = 0; i < axes->size(); ++i) {
                const json& a = (*axes)[i];
                const std::string p = "/axes/" + std::to_string(i);
                if (!a.is_object()) return fail(p, "expected an object");
                AxisDef def;
                if (!onlyKeys(a, p, {"name", "sources"}) || !name(a, p, def.name)) return false;
                // Works because each axis is added before the next is read. Axes and buttons are
                // searched separately, so one of each may share a name.
                if (out.axisIndex(def.name) >= 0) return fail(p + "/name", "axis named twice");
                auto src = a.find("sources");
                if (src == a.end() || !src->is_array() || src->empty())
                    return fail(p + "/sources", "expected a list of sources");
                def.sources.resize(src->size());
                for (size_t k = 0; k < src->size(); ++k)
                    if (!source((*src)[k], p + "/sources/" + std::to_string(k), def.sources[k]))
                        return false;
                out.addAxis(std::move(def));
            }
        }
        if (auto buttons = root.find("buttons"); buttons != root.end()) {
            if (!buttons->is_array()) return fail("/buttons", "expected a list");
            for (size_t i = 0; i < buttons->size(); ++i) {
                const json& b = (*buttons)[i];
                const std::string p = "/buttons/" + std::to_string(i);
                if (!b.is_object()) return fail(p, "expected an object");
                ButtonDef def;
                if (!onlyKeys(b, p, {"name", "keys", "padButtons", "mouseButtons"}) ||
                    !name(b, p, def.name))
                    return false;
                if (out.buttonIndex(def.name) >= 0) return fail(p + "/name", "button named twice");
                // All three lists may be absent or empty, which leaves a button with no bindings;
                // an axis, by contrast, needs at least one source.
                if (!names(b, "keys", p, def.keys, keyFromName, "key") ||
                    !names(b, "padButtons", p, def.padButtons, padButtonFromName, "pad button") ||
                    !names(b, "mouseButtons", p, def.mouseButtons, mouseButtonFromName,
                           "mouse button"))
                    return false;
                out.addButton(std::move(def));
            }
        }
        return true;
    }
};

}  // namespace

bool InputMap::load(const std::filesystem::path& file, InputMap& out, std::string& error) {
    json root;
    if (!content::readJsonFile(file, root, error)) return false;
    InputMap map;
    Reader r{file.string(), {}};
    if (!r.map(root, map)) {
        error = r.error;
        return false;
    }
    out = std::move(map);
    return true;
}

bool InputMap::parse(std::string_view text, const std::string& fileLabel, InputMap& out,
                     std::string& error) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw, and
    // the message built from it carries no position.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = fileLabel + ": not valid JSON";
        return false;
    }
    InputMap map;
    Reader r{fileLabel, {}};
    if (!r.map(root, map)) {
        error = r.error;
        return false;
    }
    out = std::move(map);
    return true;
}

// A linear search with exact, case-sensitive comparison. addAxis() only appends, so an index stays
// valid until the map is replaced.
int InputMap::axisIndex(std::string_view name) const {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].name == name) return static_cast<int>(i);
    return -1;
}

int InputMap::buttonIndex(std::string_view name) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
