#pragma once
// The engine's own names for keys, mouse buttons, game-pad controls and touch
// phases. The platform layer translates its events into these, so nothing
// above it ever sees a platform key code.
//
// Screen positions are pixels with the origin at the bottom-left corner and
// y pointing up. Stick axes read −1..1 with up and right positive; triggers
// read 0..1.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// clang-format off
enum class Key : uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
    Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, CapsLock,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period,
    Slash, Backquote,
    Count
};

enum class MouseButton : uint8_t { Left, Right, Middle, X1, X2, Count };

enum class PadButton : uint8_t {
    A, B, X, Y,
    LeftShoulder, RightShoulder,
    Back, Start, Guide,
    LeftStick, RightStick,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
// clang-format on

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

inline constexpr int kKeyCount = static_cast<int>(Key::Count);
inline constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

// Names as content files and input scripts write them ("A", "Digit1",
// "LeftShift", "Up", "F1"); lookups ignore case.
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);
std::string_view mouseButtonName(MouseButton button);
std::optional<MouseButton> mouseButtonFromName(std::string_view name);
std::string_view padButtonName(PadButton button);
std::optional<PadButton> padButtonFromName(std::string_view name);
std::string_view padAxisName(PadAxis axis);
std::optional<PadAxis> padAxisFromName(std::string_view name);
std::string_view touchPhaseName(TouchPhase phase);

}  // namespace engine
