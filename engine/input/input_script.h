#pragma once
// Timed input for end-to-end tests and demos (--input-script FILE). The file
// is a JSON list of events, or an object whose "events" member is that list:
//
//   [ { "frame": 10, "type": "keyDown", "key": "W" },
//     { "time": 1.5, "type": "keyUp", "key": "W" },
//     { "time": 0.5, "until": 2.0, "type": "key", "key": "Space" },
//     { "time": 1.0, "until": 3.0, "type": "axis", "axis": "Vertical", "value": 1 },
//     { "time": 2.0, "type": "touchBegan", "finger": 1, "position": [100, 200] },
//     { "time": 2.1, "type": "touchMoved", "finger": 1, "position": [150, 200] },
//     { "time": 2.2, "type": "touchEnded", "finger": 1 },
//     { "frame": 90, "type": "tap", "path": "Canvas/Panel/Button" },
//     { "time": 4.0, "until": 5.0, "type": "hold", "path": "Canvas/MobileUI/Gas" } ]
//
// Several fingers can be down at once: give each its own "finger" number
// (taps and holds without one get their own). touchBegan, touchMoved,
// touchEnded and touchCancelled take "path" instead of "position" to aim at
// an element's centre, so a finger can slide from one button to another.
// Other types: mouseMove, mouseDown, mouseUp ("button", "position"), wheel
// ("value"), touchCancelled, padConnect, padDisconnect ("pad"), padAxis
// ("pad", "axis", "value"), padButtonDown, padButtonUp ("pad", "button").
//
// "frame" counts frames from 0; "time" is game time in seconds and fires on
// the first frame whose game time reaches it (a paused game never gets
// there: use frames for paused screens). "until" is in the same unit. A tap
// lasts one frame, and so does a "key" without "until". Taps and holds aim at
// the centre of the element's screen rectangle at the moment they start;
// on a handheld platform they are touches, otherwise the left mouse button.
// Playback depends only on frame count and game time, never on the clock.

#include "engine/core/math.h"
#include "engine/input/input_codes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input;
class World;

class InputScript {
public:
    /// Null with a reason naming the file and the place when it does not load.
    static std::unique_ptr<InputScript> load(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<InputScript> parse(std::string_view json, const std::string& fileLabel,
                                              std::string& error);

    /// Feeds the events due at the start of this frame; called by Input.
    void play(World& world, Input& input);

    bool finished() const;
    /// Problems met while playing (a path that names no element, an axis
    /// that is not set up); each was also logged as an error.
    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& file() const { return file_; }
    size_t eventCount() const { return events_.size(); }

    enum class Type : uint8_t {
        KeyDown,
        KeyUp,
        Key,
        MouseMove,
        MouseDown,
        MouseUp,
        Wheel,
        Axis,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Tap,
        Hold,
        PadConnect,
        PadDisconnect,
        PadAxis,
        PadButtonDown,
        PadButtonUp
    };

    struct Event {
        Type type = Type::KeyDown;
        std::string pointer;  ///< JSON pointer of the entry, for messages
        bool byFrame = true;
        double start = 0;
        double end = -1;  ///< −1: no end of its own
        engine::Key key = engine::Key::None;
        MouseButton mouseButton = MouseButton::Left;
        PadButton padButton = PadButton::A;
        engine::PadAxis padAxis = engine::PadAxis::LeftX;
        int pad = 0;
        int finger = -1;
        bool hasPosition = false;
        Vec2 position{0, 0};
        float value = 0;
        std::string name;  ///< axis name or element path

        // Playback.
        int stage = 0;  ///< 0 waiting, 1 started, 2 done
        uint64_t startFrame = 0;
        Vec2 heldAt{0, 0};
        bool viaTouch = false;
    };

private:
    void begin(Event& e, int index, World& world, Input& input);
    void finish(Event& e, Input& input);
    void fail(const Event& e, const std::string& reason);
    /// The centre of the element at e.name; false (and logged) when there is none.
    bool elementCentre(const Event& e, World& world, Input& input, Vec2& at);

    std::string file_;
    std::vector<Event> events_;
    std::vector<std::string> errors_;
};

}  // namespace engine
