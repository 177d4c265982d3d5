#pragma once
// What the player is doing with keys, mouse, fingers and game pads, as of
// this frame. One per world (Input::of). The platform layer feeds events in
// between frames; at the start of each frame they are latched, so "went down
// this frame" holds for exactly one frame, and a press and release that both
// arrive before one frame still count as a press: held for that one frame,
// released on the next (a quick tap at a low frame rate is not lost).
//
// Named axes and buttons come from content/input.json (InputMap). Keyboard
// axes move towards their target at `sensitivity` per second and fall back
// at `gravity`; pad sticks and triggers have a dead zone. Input smoothing runs
// on unscaled frame time so menus stay usable while the game is paused.

#include "engine/core/math.h"
#include "engine/core/world_system.h"
#include "engine/input/input_codes.h"
#include "engine/input/input_map.h"
#include "engine/input/touch.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputScript;
class UIElementLocator;

class Input : public WorldSystem {
public:
    static constexpr int kMaxPads = 8;
    static constexpr int kMaxTouches = 16;
    /// The finger id the mouse gets when it plays a finger (--mobile).
    static constexpr int kMouseFingerId = 0;

    Input();
    ~Input() override;

    /// The world's input, made on first use.
    static Input& of(World& world);

    // Set-up.
    void setMap(InputMap map);
    const InputMap& map() const { return map_; }
    /// Loads content/input.json (or another file); false with a reason naming file and place.
    bool loadMap(const std::filesystem::path& file, std::string& error);
    /// A handheld device; with it the mouse becomes one finger.
    void setMobilePlatform(bool mobile);
    bool isMobilePlatform() const { return mobile_; }
    void setMouseAsTouch(bool on);
    bool mouseAsTouch() const { return mouseAsTouch_; }

    // Events from the platform layer (or a script), between frames.
    void keyEvent(Key key, bool down);
    void mouseMoved(Vec2 position);  ///< pixels, origin bottom-left
    void mouseButtonEvent(MouseButton button, bool down);
    void mouseWheel(float steps);  ///< positive away from the player
    /// Began, Moved, Ended or Cancelled; Stationary is worked out per frame.
    void touchEvent(int fingerId, TouchPhase phase, Vec2 position);
    void padConnected(int padId);
    void padDisconnected(int padId);
    void padAxisEvent(int padId, PadAxis axis, float value);
    void padButtonEvent(int padId, PadButton button, bool down);
    /// The window lost focus: everything held is let go, fingers cancelled.
    void releaseAll();

    // Named inputs. An unknown name logs one error and reads 0 or false.
    float getAxis(std::string_view name);
    float getAxisRaw(std::string_view name);
    bool getButton(std::string_view name);
    bool getButtonDown(std::string_view name);
    bool getButtonUp(std::string_view name);
    /// Holds a named axis at `value` (scripts, tests) until cleared.
    void setAxisOverride(std::string_view name, float value);
    void clearAxisOverride(std::string_view name);

    // Keys and mouse.
    bool getKey(Key key) const;
    bool getKeyDown(Key key) const;
    bool getKeyUp(Key key) const;
    bool getMouseButton(MouseButton b) const;
    bool getMouseButtonDown(MouseButton b) const;
    bool getMouseButtonUp(MouseButton b) const;
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseDelta() const { return mouseDelta_; }  ///< pixels since the previous frame
    float mouseScrollDelta() const { return wheelFrame_; }

    // Touches, in the order the fingers came down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(index).touch; }
    const Touch* findTouch(int fingerId) const;

    // Game pads by id.
    bool isPadConnected(int padId) const;
    int connectedPadCount() const;
    float padAxis(int padId, PadAxis axis) const;
    bool padButton(int padId, PadButton button) const;

    // Scripted input (--input-script).
    void setScript(std::unique_ptr<InputScript> script);
    InputScript* script() const { return script_.get(); }
    void setElementLocator(UIElementLocator* locator) { locator_ = locator; }
    UIElementLocator* elementLocator() const { return locator_; }

    /// Latches this frame's input; runs once per frame whoever calls first.
    void update(World& world);
    void beginFrame(World& world) override { update(world); }

private:
    struct Digital {
        bool held = false, pendingDown = false, pendingUp = false, down = false, up = false;
        // A release that came before the frame saw its press: the press reads
        // as held for one frame, the release shows on the next.
        bool releaseDeferred = false, releaseNext = false;
        void press();
        void release(bool holdTapForAFrame = true);
        void latch();
    };
    struct Pad {
        int id = -1;  ///< −1: free slot
        std::array<float, kPadAxisCount> axes{};
        std::array<Digital, kPadButtonCount> buttons{};
    };
    struct TouchRecord {
        Touch touch;
        Vec2 lastFramePosition{0, 0};
        bool pendingBegan = false;
        bool pendingEnd = false;
        bool reportedEnd = false;
        TouchPhase endPhase = TouchPhase::Ended;
    };
    struct AxisState {
        std::vector<float> keyValues;  ///< smoothed value per keys source
        float value = 0, raw = 0;
        bool overridden = false;
        float overrideValue = 0;
    };

    void latch(float dt);
    void rebuildAxisState();
    float sourceValue(const AxisSource& s, float& keyValue, float dt, bool raw) const;
    bool anyPadButton(PadButton b, bool Digital::*field) const;
    float padAxisAny(PadAxis axis) const;
    int axisOrReport(std::string_view name);
    int buttonOrReport(std::string_view name);
    bool buttonField(int index, bool Digital::*field) const;
    Pad* findPad(int padId);
    const Pad* findPad(int padId) const;
    TouchRecord* findRecord(int fingerId);

    InputMap map_;
    std::vector<AxisState> axisState_;
    std::vector<std::string> reportedUnknown_;

    std::array<Digital, kKeyCount> keys_{};
    std::array<Digital, kMouseButtonCount> mouseButtons_{};
    std::array<Pad, kMaxPads> pads_{};
    std::vector<TouchRecord> touches_;

    Vec2 mousePosition_{0, 0}, mouseLastFrame_{0, 0}, mouseDelta_{0, 0};
    float wheelPending_ = 0, wheelFrame_ = 0;
    bool mouseSeen_ = false;

    bool mobile_ = false;
    bool mouseAsTouch_ = false;
    bool updatedOnce_ = false;
    uint64_t updatedFrame_ = 0;

    std::unique_ptr<InputScript> script_;
    UIElementLocator* locator_ = nullptr;
};

}  // namespace engine
