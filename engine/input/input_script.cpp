/*
 * Plays scripted input into the Input object, from a JSON list of events placed by frame number or
 * by game time. load() and parse() run the list through a Parser, so unknown key names and stray
 * fields are refused before anything plays. play() then moves events through stages: 0 waits, 1 is
 * held, 2 is done. begin() sends the press or one-off action, and finish() sends the release for
 * those left at 1. Problems that show only while playing, such as a missing axis or UI element,
 * are logged and collected, and the script goes on.
 */
#include "engine/input/input_script.h"

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/ui_element_locator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

using nlohmann::json;
using Type = InputScript::Type;

// Read in both directions: event() finds the type for a name, typeName() the name for a type. A
// new Type needs a row here and the array size raised with it; a size above the row count would
// add rows with an empty name.
constexpr std::array<std::pair<std::string_view, Type>, 19> kTypes = {{
    {"keyDown", Type::KeyDown},
    {"keyUp", Type::KeyUp},
    {"key", Type::Key},
    {"mouseMove", Type::MouseMove},
    {"mouseDown", Type::MouseDown},
    {"mouseUp", Type::MouseUp},
    {"wheel", Type::Wheel},
    {"axis", Type::Axis},
    {"touchBegan", Type::TouchBegan},
    {"touchMoved", Type::TouchMoved},
    {"touchEnded", Type::TouchEnded},
    {"touchCancelled", Type::TouchCancelled},
    {"tap", Type::Tap},
    {"hold", Type::Hold},
    {"padConnect", Type::PadConnect},
    {"padDisconnect", Type::PadDisconnect},
    {"padAxis", Type::PadAxis},
    {"padButtonDown", Type::PadButtonDown},
    {"padButtonUp", Type::PadButtonUp},
}};

std::string_view typeName(Type t) {
    for (auto& [name, type] : kTypes)
        if (type == t) return name;
    return "?";
}

// Scripted fingers get ids no real touch screen hands out.
constexpr int kScriptFingerBase = 1000;

struct Parser {
    const std::string& file;
    std::string error;

    bool fail(const std::string& ptr, const std::string& reason) {
        if (error.empty()) error = file + ": " + ptr + ": " + reason;
        return false;
    }

    // With required unset, an absent position passes and hasPosition stays as it was, which is how
    // begin() later tells a given point from none.
    bool position(const json& j, const std::string& ptr, InputScript::Event& e, bool required) {
        auto it = j.find("position");
        if (it == j.end()) return !required || fail(ptr, "missing \"position\" (or \"path\")");
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return fail(ptr + "/position", "expected [x, y] in pixels");
        e.position = Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
        e.hasPosition = true;
        return true;
    }

    bool string(const json& j, const char* key, const std::string& ptr, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
            return fail(ptr + "/" + key, "expected a name");
        out = it->get<std::string>();
        return true;
    }

    // The upper bound of 1,000,000,000 keeps the result within a 32-bit int, whose largest value
    // is 2,147,483,647. A number written with a decimal point, such as 2.0, is refused even though
    // it is whole.
    bool integer(const json& j, const char* key, const std::string& ptr, int& out, bool required) {
        auto it = j.find(key);
        if (it == j.end()) return !required || fail(ptr, std::string("missing \"") + key + "\"");
        if (!it->is_number_integer() || it->get<long long>() < 0 ||
            it->get<long long>() > 1'000'000'000)
            return fail(ptr + "/" + key, "expected a whole number from 0");
        out = it->get<int>();
        return true;
    }

    bool value(const json& j, const std::string& ptr, float& out) {
        auto it = j.find("value");
        if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            return fail(ptr + "/value", "expected a number");
        out = it->get<float>();
        return true;
    }

    // Fills e in three steps: when it happens, what it is, and a last check for fields that do not
    // belong to its type. That check has to wait, because the switch builds the list of allowed
    // fields.
    bool event(const json& j, const std::string& ptr, InputScript::Event& e) {
        if (!j.is_object()) return fail(ptr, "expected an event object");
        e.pointer = ptr;
        // When.
        bool hasFrame = j.contains("frame"), hasTime = j.contains("time");
        if (hasFrame == hasTime) return fail(ptr, "give exactly one of \"frame\" and \"time\"");
        e.byFrame = hasFrame;
        const char* when = hasFrame ? "frame" : "time";
        const json& w = j[when];
        if (hasFrame ? !w.is_number_integer() || w.get<long long>() < 0
                     : !w.is_number() || !(w.get<double>() >= 0) || !std::isfinite(w.get<double>()))
            return fail(ptr + "/" + when,
                        hasFrame ? "expected a frame number from 0" : "expected seconds from 0");
        e.start = w.get<double>();
        // Uses the same unit as the start. The start is at least 0 and the end must be later, so a
        // given end is above 0 and a negative one further down means that no "until" was written.
        // In frames it may be a fraction: 10.5 is reached at frame 11.
        if (auto u = j.find("until"); u != j.end()) {
            if (!u->is_number() || !std::isfinite(u->get<double>()) || u->get<double>() <= e.start)
                return fail(ptr + "/until",
                            std::string("expected a ") + when + " later than the event's start");
            e.end = u->get<double>();
        }
        // What.
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) return fail(ptr + "/type", "expected an event type");
        const std::string type = t->get<std::string>();
        auto found =
            std::find_if(kTypes.begin(), kTypes.end(), [&](auto& p) { return p.first == type; });
        if (found == kTypes.end())
            return fail(ptr + "/type", "unknown event type \"" + type + "\"");
        e.type = found->second;

        std::vector<const char*> allowed = {"frame", "time", "type"};
        auto allow = [&](std::initializer_list<const char*> more) {
            allowed.insert(allowed.end(), more);
        };
        // "until" has been read for any type by now; these flags decide whether it is permitted
        // and whether it is required. A keyDown with "until" therefore fails in the last check.
        bool needsUntil = false, takesUntil = false;
        switch (e.type) {
            case Type::KeyDown:
            case Type::KeyUp:
            case Type::Key: {
                allow({"key"});
                takesUntil = e.type == Type::Key;
                std::string k;
                if (!string(j, "key", ptr, k)) return false;
                auto key = keyFromName(k);
                if (!key) return fail(ptr + "/key", "unknown key name \"" + k + "\"");
                e.key = *key;
                break;
            }
            case Type::MouseMove:
                allow({"position"});
                if (!position(j, ptr, e, true)) return false;
                break;
            case Type::MouseDown:
            case Type::MouseUp:
                allow({"button", "position"});
                if (!position(j, ptr, e, false)) return false;
                if (j.contains("button")) {
                    std::string b;
                    if (!string(j, "button", ptr, b)) return false;
                    auto mb = mouseButtonFromName(b);
                    if (!mb) return fail(ptr + "/button", "unknown mouse button \"" + b + "\"");
                    e.mouseButton = *mb;
                }
                break;
            case Type::Wheel:
                allow({"value"});
                if (!value(j, ptr, e.value)) return false;
                break;
            case Type::Axis:
                allow({"axis", "value"});
                needsUntil = takesUntil = true;
                if (!string(j, "axis", ptr, e.name) || !value(j, ptr, e.value)) return false;
                break;
            case Type::TouchBegan:
            case Type::TouchMoved:
            case Type::TouchEnded:
            case Type::TouchCancelled: {
                allow({"finger", "position", "path"});
                // Touch events without "finger" mean finger 0, so a began, moved and ended
                // sequence follows one finger without naming it. Tap and hold do not set this
                // default and get an id of their own in begin().
                e.finger = 0;
                bool needPos = e.type == Type::TouchBegan || e.type == Type::TouchMoved;
                if (!integer(j, "finger", ptr, e.finger, false)) return false;
                // A finger goes down on (or slides to) a UI element by its path, or a point.
                if (j.contains("path")) {
                    if (j.contains("position"))
                        return fail(ptr, "give exactly one of \"path\" and \"position\"");
                    if (!string(j, "path", ptr, e.name)) return false;
                } else if (!position(j, ptr, e, needPos)) {
                    return false;
                }
                break;
            }
            case Type::Tap:
            case Type::Hold:
                allow({"path", "position", "finger"});
                needsUntil = takesUntil = e.type == Type::Hold;
                if (j.contains("path") == j.contains("position"))
                    return fail(ptr, "give exactly one of \"path\" and \"position\"");
                if (j.contains("path") ? !string(j, "path", ptr, e.name)
                                       : !position(j, ptr, e, true))
                    return false;
                if (!integer(j, "finger", ptr, e.finger, false)) return false;
                break;
            case Type::PadConnect:
            case Type::PadDisconnect:
                allow({"pad"});
                if (!integer(j, "pad", ptr, e.pad, true)) return false;
                break;
            case Type::PadAxis: {
                allow({"pad", "axis", "value"});
                std::string a;
                if (!integer(j, "pad", ptr, e.pad, true) || !string(j, "axis", ptr, a) ||
                    !value(j, ptr, e.value))
                    return false;
                auto axis = padAxisFromName(a);
                if (!axis) return fail(ptr + "/axis", "unknown pad axis \"" + a + "\"");
                e.padAxis = *axis;
                break;
            }
            case Type::PadButtonDown:
            case Type::PadButtonUp: {
                allow({"pad", "button"});
                std::string b;
                if (!integer(j, "pad", ptr, e.pad, true) || !string(j, "button", ptr, b))
                    return false;
                auto pb = padButtonFromName(b);
                if (!pb) return fail(ptr + "/button", "unknown pad button \"" + b + "\"");
                e.padButton = *pb;
                break;
            }
        }
        if (takesUntil) allowed.push_back("until");
        if (needsUntil && e.end < 0) return fail(ptr, "missing \"until\"");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* k) { return it.key() == k; }))
                return fail(ptr + "/" + it.key(), "not a field of a \"" + type + "\" event");
        return true;
    }

    // Accepts a bare list of events or an object whose only field is "events". base keeps error
    // pointers true to the file: the fourth event is /3 in the first form and /events/3 in the
    // second. On failure out is left partly filled, and the callers of build() drop it.
    bool script(const json& root, std::vector<InputScript::Event>& out) {
        const json* list = &root;
        std::string base;
        if (root.is_object()) {
            for (auto it = root.begin(); it != root.end(); ++it)
                if (it.key() != "events") return fail("/" + it.key(), "unknown field");
            auto ev = root.find("events");
            if (ev == root.end()) return fail("/", "missing \"events\"");
            list = &*ev;
            base = "/events";
        }
        if (!list->is_array()) return fail(base.empty() ? "/" : base, "expected a list of events");
        out.resize(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!event((*list)[i], base + "/" + std::to_string(i), out[i])) return false;
        return true;
    }
};

// Returns an empty script to signal success, with the events handed back separately for load() and
// parse() to move in; null means error has been set.
std::unique_ptr<InputScript> build(const json& root, const std::string& label,
                                   std::vector<InputScript::Event>& events, std::string& error) {
    Parser p{label, {}};
    if (!p.script(root, events)) {
        error = p.error;
        return nullptr;
    }
    return std::make_unique<InputScript>();
}

}  // namespace

std::unique_ptr<InputScript> InputScript::load(const std::filesystem::path& file,
                                               std::string& error) {
    json root;
    if (!content::readJsonFile(file, root, error)) return nullptr;
    std::vector<Event> events;
    auto s = build(root, file.string(), events, error);
    if (s) {
        s->file_ = file.string();
        s->events_ = std::move(events);
    }
    return s;
}

std::unique_ptr<InputScript> InputScript::parse(std::string_view text, const std::string& fileLabel,
                                                std::string& error) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = fileLabel + ": not valid JSON";
        return nullptr;
    }
    std::vector<Event> events;
    auto s = build(root, fileLabel, events, error);
    if (s) {
        s->file_ = fileLabel;
        s->events_ = std::move(events);
    }
    return s;
}

// Stage 2 means dealt with, whether or not it worked, so a script with errors finishes as well.
// One with no events is finished from the start.
bool InputScript::finished() const {
    return std::all_of(events_.begin(), events_.end(), [](const Event& e) { return e.stage == 2; });
}

// Reports a problem met while playing. It does not touch e.stage, so begin() relies on having set
// stage 2 beforehand. The message is logged before it is moved into errors_.
void InputScript::fail(const Event& e, const std::string& reason) {
    std::string msg =
        file_ + ": " + e.pointer + " (" + std::string(typeName(e.type)) + "): " + reason;
    Log::error("[InputScript] {0}", msg);
    errors_.push_back(std::move(msg));
}

// Handles events in the order they are listed, not by start time, so when two fall on the same
// frame the earlier entry acts first. The time computed below adds this frame's step itself, so
// the call belongs before the world clock advances.
void InputScript::play(World& world, Input& input) {
    const Time& t = world.time();
    const uint64_t frame = t.frameCount;
    // The game time this frame is about to reach.
    const double now =
        t.frameTime + std::min(t.unscaledDeltaTime, Time::kMaxDeltaTime) * t.timeScale;
    // The test is at-or-after, so a start that falls between two frames fires on the later one. In
    // seconds, 1e-6 absorbs rounding: with frameTime 2.0, a step of 0.02 and timeScale 1, an event
    // at 2.02 starts even if the sum lands just below it. With timeScale 0 the time stands still
    // and timed events wait.
    auto reached = [&](const Event& e, double when) {
        return e.byFrame ? static_cast<double>(frame) >= when : now + 1e-6 >= when;
    };
    for (size_t i = 0; i < events_.size(); ++i) {
        Event& e = events_[i];
        if (e.stage == 0 && reached(e, e.start)) begin(e, static_cast<int>(i), world, input);
        if (e.stage != 1) continue;
        // Counted in frames even for events placed by time: a tap begun on frame 10 is released by
        // the first call with a frame above 10, never by the call that pressed it. A key without
        // "until" needs this too, as its negative end would count as reached at once.
        bool oneFrame = e.type == Type::Tap || (e.type == Type::Key && e.end < 0);
        if (oneFrame ? frame > e.startFrame : reached(e, e.end)) finish(e, input);
    }
}

// Sends the event's first action. Breaking out of the switch early leaves stage 2, so an event
// whose target is missing is reported once and not tried again.
void InputScript::begin(Event& e, int index, World& world, Input& input) {
    e.stage = 2;  // most events are done at once; the lasting ones set 1 below
    e.startFrame = world.time().frameCount;
    switch (e.type) {
        case Type::KeyDown:
            input.keyEvent(e.key, true);
            break;
        case Type::KeyUp:
            input.keyEvent(e.key, false);
            break;
        case Type::Key:
            input.keyEvent(e.key, true);
            e.stage = 1;
            break;
        case Type::MouseMove:
            input.mouseMoved(e.position);
            break;
        case Type::MouseDown:
        case Type::MouseUp:
            // The pointer moves first so that the button event happens at the given point; without
            // a position no move is sent.
            if (e.hasPosition) input.mouseMoved(e.position);
            input.mouseButtonEvent(e.mouseButton, e.type == Type::MouseDown);
            break;
        case Type::Wheel:
            input.mouseWheel(e.value);
            break;
        case Type::Axis:
            if (input.map().axisIndex(e.name) < 0) {
                fail(e, "no input axis named \"" + e.name + "\"");
                break;
            }
            input.setAxisOverride(e.name, e.value);
            e.stage = 1;
            break;
        case Type::TouchBegan:
        case Type::TouchMoved: {
            Vec2 at = e.position;
            // A non-empty name means a "path" was given, as the parser refuses empty ones. The
            // element is looked up now, not when the script is loaded, so it has to exist on this
            // frame.
            if (!e.name.empty() && !elementCentre(e, world, input, at)) break;
            input.touchEvent(
                e.finger, e.type == Type::TouchBegan ? TouchPhase::Began : TouchPhase::Moved, at);
            break;
        }
        case Type::TouchEnded:
        case Type::TouchCancelled: {
            Vec2 at = e.position;
            if (!e.name.empty()) {
                if (!elementCentre(e, world, input, at)) break;
            } else if (!e.hasPosition) {
                // Lifts the finger where it currently is. If no such touch is found, at keeps
                // e.position.
                if (const Touch* touch = input.findTouch(e.finger)) at = touch->position;
            }
            input.touchEvent(e.finger,
                             e.type == Type::TouchEnded ? TouchPhase::Ended : TouchPhase::Cancelled,
                             at);
            break;
        }
        case Type::Tap:
        case Type::Hold: {
            Vec2 at = e.position;
            if (!e.hasPosition && !elementCentre(e, world, input, at)) break;
            // Place and route are stored so that finish() undoes the same press, even if the
            // element moves or mouseAsTouch() changes in the meantime.
            e.heldAt = at;
            e.viaTouch = input.isMobilePlatform() || input.mouseAsTouch();
            // A negative finger means none was given. The event's index makes the id, so the event
            // at index 3 gets 1003, and overlapping taps and holds without a "finger" stay apart.
            if (e.finger < 0) e.finger = kScriptFingerBase + index;
            if (e.viaTouch) {
                input.touchEvent(e.finger, TouchPhase::Began, at);
            } else {
                input.mouseMoved(at);
                input.mouseButtonEvent(MouseButton::Left, true);
            }
            e.stage = 1;
            break;
        }
        case Type::PadConnect:
            input.padConnected(e.pad);
            break;
        case Type::PadDisconnect:
            input.padDisconnected(e.pad);
            break;
        case Type::PadAxis:
            input.padAxisEvent(e.pad, e.padAxis, e.value);
            break;
        case Type::PadButtonDown:
            // No automatic release follows, as with keyDown: the event is already at stage 2, so
            // the script has to send padButtonUp itself.
            input.padButtonEvent(e.pad, e.padButton, true);
            break;
        case Type::PadButtonUp:
            input.padButtonEvent(e.pad, e.padButton, false);
            break;
    }
}

// Finds the centre of the element at the path in e.name and writes it to at. On failure the error
// is already recorded, so callers just break. The initial reason stands when there is no locator
// to ask.
bool InputScript::elementCentre(const Event& e, World& world, Input& input, Vec2& at) {
    UIElementLocator* loc = input.elementLocator();
    std::string why = "no UI is running to find it";
    if (loc && loc->elementCentre(world, e.name, at, why)) return true;
    fail(e, "no UI element at \"" + e.name + "\": " + why);
    return false;
}

// Undoes what begin() left in force. play() calls it only at stage 1, which only key, axis, tap
// and hold events reach, so the default branch has nothing to do.
void InputScript::finish(Event& e, Input& input) {
    e.stage = 2;
    switch (e.type) {
        case Type::Key:
            input.keyEvent(e.key, false);
            break;
        case Type::Axis:
            input.clearAxisOverride(e.name);
            break;
        case Type::Tap:
        case Type::Hold:
            if (e.viaTouch)
                input.touchEvent(e.finger, TouchPhase::Ended, e.heldAt);
            else
                input.mouseButtonEvent(MouseButton::Left, false);
            break;
        default:
            break;
    }
}

}  // namespace engine
