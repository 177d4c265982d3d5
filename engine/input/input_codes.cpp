/*
 * Converts between input codes and the names used for them in text. Each table is indexed by enum
 * value, so nameOf() reads an entry directly and lookup() searches for a name and turns its
 * position back into the enum. Names match in any letter case; an unknown name gives an empty
 * optional, and a value outside its table gives "?".
 */
#include "engine/input/input_codes.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// Written in enum order; the checks below keep the tables in step with the enums.
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
    "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
    "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", "KeypadEnter",
    "Up", "Down", "Left", "Right",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
    "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "CapsLock",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote",
    "Comma", "Period", "Slash", "Backquote",
};
// clang-format on
static_assert(kKeyNames.back() == "Backquote");

// Position is the value here too, so the order must follow MouseButton.
constexpr std::array<std::string_view, kMouseButtonCount> kMouseNames = {"Left", "Right", "Middle",
                                                                         "X1", "X2"};

constexpr std::array<std::string_view, kPadButtonCount> kPadButtonNames = {
    "A",        "B",        "X",         "Y",         "LeftShoulder", "RightShoulder",
    "Back",     "Start",    "Guide",     "LeftStick", "RightStick",   "DpadUp",
    "DpadDown", "DpadLeft", "DpadRight",
};
// Too few names would leave the last entry empty and fail here, and too many do not compile. Two
// names swapped in the middle would pass, so order still needs care.
static_assert(kPadButtonNames.back() == "DpadRight");

constexpr std::array<std::string_view, kPadAxisCount> kPadAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
// Sizes are compared first, so indexing b stays in range.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Needs enum values that run from 0 without gaps. E cannot be deduced from the arguments, so
// callers name it.
template <class E, size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view name,
                        size_t first = 0) {
    for (size_t i = first; i < N; ++i)
        if (sameIgnoringCase(names[i], name)) return static_cast<E>(i);
    return std::nullopt;
}

template <class E, size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, E value) {
    auto i = static_cast<size_t>(value);
    // The views point at string literals, so callers may keep them.
    return i < N ? names[i] : std::string_view("?");
}

}  // namespace

std::string_view keyName(Key key) {
    return nameOf(kKeyNames, key);
}

// Tries the extra spellings first, then a single digit, then the table. keyName() gives back the
// table's spelling, so "esc" comes back as "Escape".
std::optional<Key> keyFromName(std::string_view name) {
    // A few other spellings people reach for; "None" is not a key to bind.
    if (sameIgnoringCase(name, "Return")) return Key::Enter;
    if (sameIgnoringCase(name, "Esc")) return Key::Escape;
    if (sameIgnoringCase(name, "UpArrow")) return Key::Up;
    if (sameIgnoringCase(name, "DownArrow")) return Key::Down;
    if (sameIgnoringCase(name, "LeftArrow")) return Key::Left;
    if (sameIgnoringCase(name, "RightArrow")) return Key::Right;
    // "7" becomes Digit0 + 7, which is Digit7; this relies on the digit keys being consecutive.
    // Keypad digits need their full name.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    // Starting at 1 skips "None", which is therefore refused like an unknown name.
    return lookup<Key>(kKeyNames, name, 1);
}

std::string_view mouseButtonName(MouseButton button) {
    return nameOf(kMouseNames, button);
}
std::optional<MouseButton> mouseButtonFromName(std::string_view name) {
    return lookup<MouseButton>(kMouseNames, name);
}
std::string_view padButtonName(PadButton button) {
    return nameOf(kPadButtonNames, button);
}
std::optional<PadButton> padButtonFromName(std::string_view name) {
    return lookup<PadButton>(kPadButtonNames, name);
}
std::string_view padAxisName(PadAxis axis) {
    return nameOf(kPadAxisNames, axis);
}
std::optional<PadAxis> padAxisFromName(std::string_view name) {
    return lookup<PadAxis>(kPadAxisNames, name);
}

std::string_view touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    // Reached only by a value that is none of the phases above.
    return "?";
}

}  // namespace engine
