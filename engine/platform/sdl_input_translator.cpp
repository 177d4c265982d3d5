/*
 * Takes SDL events one at a time through handle, which sorts them by type, converts positions,
 * codes and device ids, and calls the matching Input method. Two slot tables carry state between
 * events: pads_ ties an SDL joystick instance to a pad number, and fingers_ ties an SDL device and
 * finger pair to a small engine id. Controller arrivals and removals fill and free the first
 * table, finger downs and lifts the second. Positions depend on the sizes last given to setScreen,
 * so that call has to come before pointer events and again after a resize.
 */
#include "engine/platform/sdl_input_translator.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

constexpr float kStickRange = 32767.0f;  // SDL axis units at full deflection

// Works only while Key keeps the letters, 1 to 9, keypad 1 to 9 and F1 to F12 in unbroken runs in
// SDL's order. Scancode D is 3 past A, so it yields the value of Key::A plus 3; an enumerator
// inserted inside a run would shift the keys after it.
Key offset(Key first, int steps) {
    return static_cast<Key>(static_cast<int>(first) + steps);
}

}  // namespace

SdlInputTranslator::SdlInputTranslator(Input& input) : input_(input) {}

// Closes the controllers that still hold a slot. This has to run while SDL's game controller
// subsystem is up, so the translator should go before the Window that started it. Input gets no
// padDisconnected from here.
SdlInputTranslator::~SdlInputTranslator() {
    for (PadSlot& p : pads_)
        if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

void SdlInputTranslator::setScreen(int windowWidth, int windowHeight, int drawableWidth,
                                   int drawableHeight) {
    // mousePixels divides by the window sizes, so a zero size is raised to 1 to keep the division
    // defined.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

// Scales first, then flips in drawable pixels. With an 800x600 window and a 1600x1200 drawable, sx
// and sy are 2, so the mouse at (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 SdlInputTranslator::mousePixels(int x, int y) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {static_cast<float>(x) * sx,
            static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy};
}

// The pointer is cast without a check, so it must point to a real SDL_Event. False means nothing
// reached Input; true can also mean a deliberate drop, as with a key repeat or a finger beyond the
// tracked number.
bool SdlInputTranslator::handle(const void* sdlEvent) {
    const auto& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Held keys repeat; the engine wants one press per press.
            if (e.key.repeat != 0) return true;
            const auto key = keyFromScancode(e.key.keysym.scancode);
            if (!key) return false;
            input_.keyEvent(*key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION:
            // SDL also plays a mouse for each finger; the fingers come on their own.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            input_.mouseMoved(mousePixels(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // Starts without a value, so each case below must set it or return before it is used.
            MouseButton b;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    b = MouseButton::Left;
                    break;
                case SDL_BUTTON_RIGHT:
                    b = MouseButton::Right;
                    break;
                case SDL_BUTTON_MIDDLE:
                    b = MouseButton::Middle;
                    break;
                case SDL_BUTTON_X1:
                    b = MouseButton::X1;
                    break;
                case SDL_BUTTON_X2:
                    b = MouseButton::X2;
                    break;
                default:
                    return false;
            }
            // The press happens where the button event says, even without a motion first.
            input_.mouseMoved(mousePixels(e.button.x, e.button.y));
            input_.mouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // preciseY keeps the fractions of smooth scrolling. A flipped wheel reports the
            // opposite sign, so -1.5 becomes 1.5 and Input sees one convention.
            float steps = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            input_.mouseWheel(steps);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // With the mouse-as-touch hint SDL makes fingers of the mouse; Input does that itself.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            finger(e.type, e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
            return true;
        // The field `which` has two meanings in SDL: a device index here, but the joystick
        // instance id in the removal, axis and button events. The instance id stays with a pad
        // while others come and go, so that is what pads_ stores.
        case SDL_CONTROLLERDEVICEADDED:
            controllerAdded(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const int pad = padOf(e.caxis.which);
            const auto axis = padAxisFromSdl(e.caxis.axis);
            // Without a slot there is no pad number to report, so Input hears only from pads it
            // was told about through padConnected.
            if (pad < 0 || !axis) return false;
            // SDL's axes run from -32768 to 32767, so the lowest value divides to about -1.00003
            // and the clamp brings it to -1. Triggers rest at 0 and give 0 to 1.
            float v = std::clamp(static_cast<float>(e.caxis.value) / kStickRange, -1.0f, 1.0f);
            // SDL's sticks point down for positive y; the engine's point up.
            if (*axis == PadAxis::LeftY || *axis == PadAxis::RightY) v = -v;
            input_.padAxisEvent(pad, *axis, v);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int pad = padOf(e.cbutton.which);
            const auto button = padButtonFromSdl(e.cbutton.button);
            if (pad < 0 || !button) return false;
            input_.padButtonEvent(pad, *button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_WINDOWEVENT:
            // Focus loss is the one window event used here. A resize returns false, so the new
            // sizes must reach setScreen by another way.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releaseAll();
                return true;
            }
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            releaseAll();
            return true;
        default:
            return false;
    }
}

// Pads keep their slots and numbers, since losing focus does not unplug them. Fingers are
// forgotten, so a move from one still on the glass finds no slot and is dropped until that finger
// goes down again.
void SdlInputTranslator::releaseAll() {
    input_.releaseAll();
    // The system took the fingers: their later moves and lifts are stale,
    // and the ids they had are handed out afresh.
    fingers_.fill(FingerSlot{});
}

// Only a down event may claim an engine id; moves and lifts just look one up. On a lift the slot
// is freed after touchEvent, so Ended goes out under the same id as Began.
void SdlInputTranslator::finger(uint32_t type, int64_t device, int64_t id, float x, float y) {
    const int engineId = fingerId(device, id, type == SDL_FINGERDOWN);
    if (engineId == 0) return;  // more fingers than the engine tracks, or a stray lift
    // SDL gives fingers as fractions with y down, and the clamp keeps a touch past the edge on the
    // screen. On a 1600x1200 drawable, (0.25, 0.25) becomes (400, 0.75 * 1200) = (400, 900).
    const Vec2 p{std::clamp(x, 0.0f, 1.0f) * static_cast<float>(drawableWidth_),
                 (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(drawableHeight_)};
    const TouchPhase phase = type == SDL_FINGERDOWN ? TouchPhase::Began
                             : type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
    input_.touchEvent(engineId, phase, p);
    if (type == SDL_FINGERUP)
        for (FingerSlot& f : fingers_)
            if (f.engineId == engineId) f = FingerSlot{};
}

// Gives back the id already held by this device and finger, even when create is set, so a repeated
// down takes no second slot. Both values are compared because two touch devices may use the same
// finger id. 0 means no id.
int SdlInputTranslator::fingerId(int64_t device, int64_t id, bool create) {
    for (const FingerSlot& f : fingers_)
        if (f.engineId != 0 && f.touchDevice == device && f.sdlFinger == id) return f.engineId;
    if (!create) return 0;
    // SDL's finger ids are large and per device; the engine's are small and
    // start at 1, leaving 0 to the mouse when it plays a finger.
    for (int candidate = 1; candidate <= static_cast<int>(fingers_.size()); ++candidate) {
        // Suppose fingers 1 and 2 are down and 1 lifts: its slot is free at once, but findTouch(1)
        // may still return the ended touch. A new finger in that frame then skips 1 and 2 and gets
        // 3, if the table is that large.
        const bool used = std::any_of(fingers_.begin(), fingers_.end(),
                                      [&](const FingerSlot& f) { return f.engineId == candidate; });
        // A finger lifted since the last frame still ends under its id; a new
        // one put down under it would be taken for the same finger and lost.
        if (used || input_.findTouch(candidate) != nullptr) continue;
        // A free slot is certain here: there are as many candidates as slots, so an id that no
        // slot holds leaves at least one slot empty.
        for (FingerSlot& f : fingers_)
            if (f.engineId == 0) {
                f = {device, id, candidate};
                return candidate;
            }
    }
    // Each id is held by a slot or by a touch Input still knows. The new finger gets no slot, so
    // its moves and its lift are dropped too.
    return 0;
}

// The controller is opened before the duplicate check because the instance id is read from the
// opened handle. Each path that does not store the handle in a slot must therefore close it again.
void SdlInputTranslator::controllerAdded(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::error("[Input] Game pad {0} cannot be opened: {1}", deviceIndex, SDL_GetError());
        return;
    }
    const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (padOf(instance) >= 0) {
        SDL_GameControllerClose(gc);  // reported twice; SDL counts each open
        return;
    }
    // The lowest free slot wins: if pads 0, 1 and 2 are connected and 1 is unplugged, the next
    // arrival becomes pad 1.
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].instance < 0) {
            pads_[i] = {instance, gc};
            input_.padConnected(static_cast<int>(i));
            const char* name = SDL_GameControllerName(gc);
            Log::info("[Input] Game pad {0} connected: {1}", i, name ? name : "unnamed");
            return;
        }
    Log::error("[Input] Game pad ignored: {0} pads are connected already", pads_.size());
    SDL_GameControllerClose(gc);
}

// Ignores a controller that never got a slot. The slot is reset last, because the reset wipes the
// handle that the close needs and makes the number free for the next pad.
void SdlInputTranslator::controllerRemoved(int32_t instance) {
    const int pad = padOf(instance);
    if (pad < 0) return;
    input_.padDisconnected(pad);
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[pad].controller));
    pads_[pad] = PadSlot{};
    Log::info("[Input] Game pad {0} disconnected", pad);
}

int SdlInputTranslator::padOf(int32_t instance) const {
    // Free slots carry instance -1, so without this test a negative id, which SDL returns on
    // failure, would match a free slot and pass for a connected pad.
    if (instance < 0) return -1;
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].instance == instance) return static_cast<int>(i);
    return -1;
}

int SdlInputTranslator::openPads() const {
    return static_cast<int>(std::count_if(pads_.begin(), pads_.end(),
                                          [](const PadSlot& p) { return p.instance >= 0; }));
}

// Writes error only on failure and otherwise leaves its old content, so callers should test the
// returned number and not the string.
int SdlInputTranslator::addControllerMappings(const std::string& file, std::string& error) {
    const int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
    if (added < 0) error = file + ": " + SDL_GetError();
    return added;
}

// Runs are mapped by arithmetic and the rest by the switch: scancode 7 is 6 past SDL_SCANCODE_1,
// so it gives Digit1 plus 6. The zeros stand apart because SDL puts 0 after 9, on the keypad as
// well. A key without a counterpart gives nullopt, and handle then returns false.
std::optional<Key> SdlInputTranslator::keyFromScancode(int scancode) {
    const auto s = static_cast<SDL_Scancode>(scancode);
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return offset(Key::A, s - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9 then 0.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return offset(Key::Digit1, s - SDL_SCANCODE_1);
    if (s == SDL_SCANCODE_0) return Key::Digit0;
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return offset(Key::Keypad1, s - SDL_SCANCODE_KP_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return offset(Key::F1, s - SDL_SCANCODE_F1);
    switch (s) {
        case SDL_SCANCODE_KP_0:
            return Key::Keypad0;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KeypadMinus;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::KeypadMultiply;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::KeypadDivide;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::KeypadPeriod;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Quote;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_GRAVE:
            return Key::Backquote;
        default:
            return std::nullopt;
    }
}

// Mapped case by case, so the engine's numbering need not follow SDL's. Buttons not listed, such
// as paddles, give nullopt and handle passes nothing on.
std::optional<PadButton> SdlInputTranslator::padButtonFromSdl(int button) {
    switch (static_cast<SDL_GameControllerButton>(button)) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// handle negates LeftY and RightY by name after this lookup, so changing what the vertical sticks
// map to means changing that test too.
std::optional<PadAxis> SdlInputTranslator::padAxisFromSdl(int axis) {
    switch (static_cast<SDL_GameControllerAxis>(axis)) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

}  // namespace engine
