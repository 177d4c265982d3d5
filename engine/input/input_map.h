#pragma once
// The named axes and buttons of content/input.json: which keys, pad controls
// and mouse movements feed each name, with dead zones and keyboard smoothing.
//
//   { "axes": [ { "name": "Horizontal", "sources": [
//         { "type": "keys", "negative": ["Left", "A"], "positive": ["Right", "D"],
//           "negativePad": ["DpadLeft"], "positivePad": ["DpadRight"],
//           "gravity": 3, "sensitivity": 3, "snap": true },
//         { "type": "pad", "axis": "LeftX", "deadZone": 0.2 },
//         { "type": "pad", "axis": "RightTrigger", "negativeAxis": "LeftTrigger" },
//         { "type": "mouse", "axis": "X", "sensitivity": 0.1 } ] } ],
//     "buttons": [ { "name": "HandBrake", "keys": ["Space"], "padButtons": ["B"],
//                    "mouseButtons": [] } ] }
//
// An axis reads the source with the largest magnitude.

#include "engine/input/input_codes.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct KeyAxisSource {
    std::vector<Key> negative, positive;
    std::vector<PadButton> negativePad, positivePad;
    float gravity = 3.0f;      ///< 1/s, speed back to 0 when nothing is held
    float sensitivity = 3.0f;  ///< 1/s, speed towards the held direction
    bool snap = true;          ///< pressing the other way jumps to 0 first
};

struct PadAxisSource {
    PadAxis axis = PadAxis::LeftX;
    bool hasNegative = false;  ///< a second axis read as the negative half (two triggers)
    PadAxis negativeAxis = PadAxis::LeftTrigger;
    float deadZone = 0.19f;  ///< fraction of travel read as 0; the rest is rescaled to 0..1
    float scale = 1.0f;
};

enum class MouseAxis : uint8_t { X, Y, Wheel };

struct MouseAxisSource {
    MouseAxis axis = MouseAxis::X;
    float sensitivity = 0.1f;  ///< per pixel moved, or per wheel step
};

struct AxisSource {
    enum class Kind : uint8_t { Keys, Pad, Mouse };
    Kind kind = Kind::Keys;
    bool invert = false;
    KeyAxisSource keys;
    PadAxisSource pad;
    MouseAxisSource mouse;
};

struct AxisDef {
    std::string name;
    std::vector<AxisSource> sources;
};

struct ButtonDef {
    std::string name;
    std::vector<Key> keys;
    std::vector<PadButton> padButtons;
    std::vector<MouseButton> mouseButtons;
};

class InputMap {
public:
    /// Reads the map; on failure `error` names the file, the JSON pointer and the reason.
    static bool load(const std::filesystem::path& file, InputMap& out, std::string& error);
    /// `json` is the parsed file text; `fileLabel` goes into error messages.
    static bool parse(std::string_view json, const std::string& fileLabel, InputMap& out,
                      std::string& error);

    const std::vector<AxisDef>& axes() const { return axes_; }
    const std::vector<ButtonDef>& buttons() const { return buttons_; }
    int axisIndex(std::string_view name) const;    ///< −1 when absent
    int buttonIndex(std::string_view name) const;  ///< −1 when absent

    void addAxis(AxisDef axis) { axes_.push_back(std::move(axis)); }
    void addButton(ButtonDef button) { buttons_.push_back(std::move(button)); }

private:
    std::vector<AxisDef> axes_;
    std::vector<ButtonDef> buttons_;
};

}  // namespace engine
