/*
 * Turns raw device events into input state that stays steady for a frame. Events mostly set held
 * states, positions and pending flags; update() then runs latch() once per frame, which turns them
 * into down and up edges, deltas, touch phases and axis values for the getters. A script plays
 * just before the latch, so its events count in the same frame. axisState_ runs parallel to the
 * axes of map_, which is why a new map must come in through setMap().
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Input::Digital::press() {
    if (held) return;  // key repeat
    // Held changes at once, so a getter called before the next latch already sees it; the down
    // edge waits for the latch.
    held = true;
    pendingDown = true;
}

void Input::Digital::release(bool holdTapForAFrame) {
    if (!held) return;
    // The press has not been latched yet, so held stays true for now. With press and release both
    // before frame 5, frame 5 reads down and held, and frame 6 reads up and not held.
    if (pendingDown && holdTapForAFrame) {
        releaseDeferred = true;
        return;
    }
    held = false;
    pendingUp = true;
}

void Input::Digital::latch() {
    // Must run before the copy below, so that a postponed release shows its up edge in this same
    // latch.
    if (releaseNext) {
        releaseNext = false;
        held = false;
        pendingUp = true;
    }
    down = pendingDown;
    up = pendingUp;
    pendingDown = pendingUp = false;
    // Must come after the releaseNext step: moved above it, the release would take effect in the
    // latch that first shows the press.
    if (releaseDeferred) {
        releaseDeferred = false;
        releaseNext = true;
    }
}

Input::Input() {
    // touchEvent() never goes past this capacity, so adding a finger does not move the records.
    // The erase in latch() does, so a pointer from findTouch() must not be kept across frames.
    touches_.reserve(kMaxTouches);
}

// Defined here because the header only forward declares InputScript, and unique_ptr needs the full
// type to delete it.
Input::~Input() = default;

Input& Input::of(World& world) {
    if (Input* in = world.system<Input>()) return *in;
    return world.addSystem<Input>();
}

void Input::setMap(InputMap map) {
    map_ = std::move(map);
    // Values and overrides are stored by axis index, so those of the old map mean nothing for the
    // new one.
    rebuildAxisState();
}

bool Input::loadMap(const std::filesystem::path& file, std::string& error) {
    // Loaded into a local first: when loading fails, the current map and its axis values stay as
    // they are.
    InputMap m;
    if (!InputMap::load(file, m, error)) return false;
    setMap(std::move(m));
    return true;
}

void Input::rebuildAxisState() {
    // One state per axis and one smoothed value per source, all starting at zero; latch() indexes
    // both without checks.
    axisState_.assign(map_.axes().size(), AxisState{});
    for (size_t i = 0; i < map_.axes().size(); ++i)
        axisState_[i].keyValues.assign(map_.axes()[i].sources.size(), 0.0f);
}

void Input::setMobilePlatform(bool mobile) {
    mobile_ = mobile;
    setMouseAsTouch(mobile);
}

void Input::setMouseAsTouch(bool on) {
    // Switching on while the left button is already down starts no finger: later moves find no
    // record and are ignored until the next press.
    if (mouseAsTouch_ == on) return;
    // A finger the mouse was playing must not stay on the screen.
    if (mouseAsTouch_ && getMouseButton(MouseButton::Left))
        touchEvent(kMouseFingerId, TouchPhase::Cancelled, mousePosition_);
    mouseAsTouch_ = on;
}

// Events.

void Input::keyEvent(Key key, bool down) {
    auto i = static_cast<size_t>(key);
    if (key == Key::None || i >= keys_.size()) return;
    down ? keys_[i].press() : keys_[i].release();
}

void Input::mouseMoved(Vec2 position) {
    if (!mouseSeen_) mouseLastFrame_ = position;  // no jump from the origin on the first event
    mouseSeen_ = true;
    mousePosition_ = position;
    if (mouseAsTouch_ && mouseButtons_[0].held)
        touchEvent(kMouseFingerId, TouchPhase::Moved, position);
}

// A quick click reads as down and up in the same frame with held already false, unlike a key tap,
// which is held for a frame.
void Input::mouseButtonEvent(MouseButton button, bool down) {
    auto i = static_cast<size_t>(button);
    if (i >= mouseButtons_.size()) return;
    // Taken before the change, so a repeated press or release sends no second Began or Ended.
    bool was = mouseButtons_[i].held;
    // A click within one frame stays a click of that frame: the pointer
    // events pair its press and release there.
    down ? mouseButtons_[i].press() : mouseButtons_[i].release(false);
    if (mouseAsTouch_ && button == MouseButton::Left && was != down)
        touchEvent(kMouseFingerId, down ? TouchPhase::Began : TouchPhase::Ended, mousePosition_);
}

void Input::mouseWheel(float steps) {
    // Several wheel events can arrive between two frames; their sum is handed over by the next
    // latch.
    wheelPending_ += steps;
}

// Skips fingers already reported as lifted. Their records stay until the next latch for the
// getters, while the same id may come down again as a new record.
Input::TouchRecord* Input::findRecord(int fingerId) {
    for (auto& r : touches_)
        if (r.touch.fingerId == fingerId && !r.reportedEnd) return &r;
    return nullptr;
}

void Input::touchEvent(int fingerId, TouchPhase phase, Vec2 position) {
    TouchRecord* r = findRecord(fingerId);
    switch (phase) {
        case TouchPhase::Began:
            if (r && !r->pendingEnd) {
                r->touch.position = position;  // a repeated down: treat as a move
                return;
            }
            if (r) return;  // lifted and put down before a frame: the lift shows next frame
            // Records of fingers already reported as lifted count here until the next latch
            // removes them. For a finger turned away, later moves and its lift find no record and
            // do nothing.
            if (static_cast<int>(touches_.size()) >= kMaxTouches) return;
            touches_.push_back({});
            r = &touches_.back();
            r->touch.fingerId = fingerId;
            r->touch.position = position;
            // Starts level with the position, so the first latch measures no jump from the origin.
            r->lastFramePosition = position;
            r->pendingBegan = true;
            return;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // Once a lift is pending, the position it came with stands.
            if (r && !r->pendingEnd) r->touch.position = position;
            return;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // The first end wins: a Cancelled after an Ended changes neither the phase nor the
            // position.
            if (!r || r->pendingEnd) return;
            r->touch.position = position;
            r->pendingEnd = true;
            r->endPhase = phase;
            return;
    }
}

Input::Pad* Input::findPad(int padId) {
    if (padId < 0) return nullptr;  // −1 marks a free slot
    for (auto& p : pads_)
        if (p.id == padId) return &p;
    return nullptr;
}

const Input::Pad* Input::findPad(int padId) const {
    if (padId < 0) return nullptr;
    for (auto& p : pads_)
        if (p.id == padId) return &p;
    return nullptr;
}

void Input::padConnected(int padId) {
    if (padId < 0 || findPad(padId)) return;
    for (auto& p : pads_)
        if (p.id < 0) {
            // Clears whatever the slot's previous pad left behind before the new id goes in.
            p = Pad{};
            p.id = padId;
            return;
        }
    Log::error("[Input] Game pad {0} ignored: {1} pads are connected already", padId, kMaxPads);
}

void Input::padDisconnected(int padId) {
    Pad* p = findPad(padId);
    if (!p) return;
    // Axes and buttons it held must not stay held once it is gone.
    p->id = -1;
    // The reset also drops pending edges, so unplugging a pad gives no up edge, whereas
    // releaseAll() does.
    p->axes.fill(0.0f);
    for (auto& b : p->buttons) b = Digital{};
}

void Input::padAxisEvent(int padId, PadAxis axis, float value) {
    Pad* p = findPad(padId);
    auto i = static_cast<size_t>(axis);
    // NaN must be stopped here, since clamp would let it through and it would spread into axis
    // values.
    if (!p || i >= p->axes.size() || !std::isfinite(value)) return;
    // Triggers rest at 0 and run to 1; the other axes run from −1 to 1.
    bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    p->axes[i] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void Input::padButtonEvent(int padId, PadButton button, bool down) {
    Pad* p = findPad(padId);
    auto i = static_cast<size_t>(button);
    if (!p || i >= p->buttons.size()) return;
    down ? p->buttons[i].press() : p->buttons[i].release();
}

void Input::releaseAll() {
    for (auto& k : keys_) k.release();
    // Goes through mouseButtonEvent() so that a finger played by the mouse lifts with the left
    // button. The touch loop below then skips it, as its end is already pending.
    for (size_t i = 0; i < mouseButtons_.size(); ++i)
        mouseButtonEvent(static_cast<MouseButton>(i), false);
    for (auto& p : pads_) {
        for (auto& b : p.buttons) b.release();
        p.axes.fill(0.0f);
    }
    for (auto& r : touches_)
        if (!r.reportedEnd && !r.pendingEnd) {
            r.pendingEnd = true;
            r.endPhase = TouchPhase::Cancelled;
        }
}

// Frame.

void Input::update(World& world) {
    const Time& t = world.time();
    // The first caller in a frame latches and later calls do nothing; a second latch would wipe
    // the down and up edges. updatedOnce_ lets the very first call through even at frame 0.
    if (updatedOnce_ && updatedFrame_ == t.frameCount) return;
    updatedOnce_ = true;
    updatedFrame_ = t.frameCount;
    if (script_) script_->play(world, *this);
    // The cap keeps a long stall from pushing smoothed axes all the way in one step.
    latch(std::min(t.unscaledDeltaTime, Time::kMaxDeltaTime));
}

// Buttons, mouse delta and wheel come first because sourceValue() reads them for the axes at the
// end.
void Input::latch(float dt) {
    for (auto& k : keys_) k.latch();
    for (auto& b : mouseButtons_) b.latch();
    for (auto& p : pads_)
        for (auto& b : p.buttons) b.latch();

    mouseDelta_ = mousePosition_ - mouseLastFrame_;
    mouseLastFrame_ = mousePosition_;
    wheelFrame_ = wheelPending_;
    wheelPending_ = 0;

    // Fingers reported as lifted last frame leave; the rest get this frame's phase.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const TouchRecord& r) { return r.reportedEnd; }),
                   touches_.end());
    // A finger that went from (10, 5) to (13, 5) since the last latch gets a delta of (3, 0) and
    // the phase Moved.
    for (auto& r : touches_) {
        Touch& touch = r.touch;
        touch.deltaPosition = touch.position - r.lastFramePosition;
        r.lastFramePosition = touch.position;
        if (r.pendingBegan) {
            // A finger that came down and lifted before this frame still
            // shows as down now and lifts next frame: a quick tap is not lost.
            r.pendingBegan = false;
            touch.phase = TouchPhase::Began;
            // Movement between landing and this frame is not reported; the finger simply begins
            // where it is now.
            touch.deltaPosition = Vec2(0, 0);
        } else if (r.pendingEnd) {
            r.pendingEnd = false;
            // Keeps the record readable for this frame and marks it for removal at the next latch.
            r.reportedEnd = true;
            touch.phase = r.endPhase;
        } else {
            touch.phase =
                touch.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
    }

    const auto& axes = map_.axes();
    for (size_t i = 0; i < axes.size(); ++i) {
        AxisState& st = axisState_[i];
        // The strongest source wins and sources are not added: −0.8 from a stick and 0.5 from keys
        // give −0.8. On a tie the earlier source stays.
        float best = 0, bestRaw = 0;
        for (size_t k = 0; k < axes[i].sources.size(); ++k) {
            float v = sourceValue(axes[i].sources[k], st.keyValues[k], dt, false);
            float raw = sourceValue(axes[i].sources[k], st.keyValues[k], dt, true);
            if (std::fabs(v) > std::fabs(best)) best = v;
            if (std::fabs(raw) > std::fabs(bestRaw)) bestRaw = raw;
        }
        // Sources are worked out even under an override, so key smoothing carries on behind it.
        st.value = st.overridden ? st.overrideValue : best;
        st.raw = st.overridden ? st.overrideValue : bestRaw;
    }
}

// Gives one source's value for this frame. Only the smoothed keys path writes keyValue; the raw
// call leaves it alone, so latch() can ask for both without advancing the smoothing twice.
float Input::sourceValue(const AxisSource& s, float& keyValue, float dt, bool raw) const {
    float v = 0;
    switch (s.kind) {
        case AxisSource::Kind::Keys: {
            const auto& k = s.keys;
            auto heldAny = [&](const std::vector<Key>& ks, const std::vector<PadButton>& bs) {
                for (Key key : ks)
                    if (keys_[static_cast<size_t>(key)].held) return true;
                for (PadButton b : bs)
                    if (anyPadButton(b, &Digital::held)) return true;
                return false;
            };
            // Holding both directions gives 0, so the axis then falls back by gravity as if
            // nothing were held.
            float target = (heldAny(k.positive, k.positivePad) ? 1.0f : 0.0f) -
                           (heldAny(k.negative, k.negativePad) ? 1.0f : 0.0f);
            if (raw) {
                v = target;
                break;
            }
            if (target != 0.0f) {
                // With snap, turning from 0.6 towards −1 restarts at 0 instead of first running
                // back down through 0.6.
                if (k.snap && keyValue * target < 0.0f) keyValue = 0.0f;
                // With sensitivity 3 and frames of 0.1 s, a held key goes 0.3, 0.6, 0.9, then 1.
                keyValue = mathf::moveTowards(keyValue, target, k.sensitivity * dt);
            } else {
                keyValue = mathf::moveTowards(keyValue, 0.0f, k.gravity * dt);
            }
            v = keyValue;
            break;
        }
        case AxisSource::Kind::Pad: {
            const auto& p = s.pad;
            float a = padAxisAny(p.axis);
            // Two axes can act as one: 0.9 on the first and 0.2 on the second give 0.7, and the
            // dead zone applies to that difference.
            if (p.hasNegative) a -= padAxisAny(p.negativeAxis);
            // With a dead zone of 0.2, a push of 0.6 gives 0.4 / 0.8 = 0.5 and a full push still
            // gives 1.
            float mag = std::fabs(a);
            // Rescaled past the dead zone so the stick still reaches full travel.
            v = mag <= p.deadZone ? 0.0f
                                  : std::copysign((mag - p.deadZone) / (1.0f - p.deadZone), a);
            // A scale above 1 reaches full travel early: 0.5 × 3 is cut to 1.
            v = std::clamp(v * p.scale, -1.0f, 1.0f);
            break;
        }
        case AxisSource::Kind::Mouse: {
            // Mouse amounts already cover one frame, so they are not multiplied by dt. They are
            // not clamped either and can exceed 1.
            const auto& m = s.mouse;
            float amount = m.axis == MouseAxis::X   ? mouseDelta_.x
                           : m.axis == MouseAxis::Y ? mouseDelta_.y
                                                    : wheelFrame_;
            v = amount * m.sensitivity;
            break;
        }
    }
    // Applied last, so the stored keyValue keeps its own sign.
    return s.invert ? -v : v;
}

// The member pointer picks which flag to test, so one loop serves held, down and up.
bool Input::anyPadButton(PadButton b, bool Digital::*field) const {
    for (const auto& p : pads_)
        if (p.id >= 0 && p.buttons[static_cast<size_t>(b)].*field) return true;
    return false;
}

float Input::padAxisAny(PadAxis axis) const {
    // With several pads, the one pushed furthest wins.
    float best = 0;
    for (const auto& p : pads_)
        if (p.id >= 0 && std::fabs(p.axes[static_cast<size_t>(axis)]) > std::fabs(best))
            best = p.axes[static_cast<size_t>(axis)];
    return best;
}

// Named inputs.

int Input::axisOrReport(std::string_view name) {
    int i = map_.axisIndex(name);
    // The list is searched only for unknown names; it keeps a bad name asked for every frame from
    // filling the log.
    if (i < 0 && std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) ==
                     reportedUnknown_.end()) {
        reportedUnknown_.emplace_back(name);
        Log::error("[Input] Input axis {0} is not set up", name);
    }
    return i;
}

// Shares its list with axisOrReport(), so a name unknown as both is logged once, for whichever was
// asked first.
int Input::buttonOrReport(std::string_view name) {
    int i = map_.buttonIndex(name);
    if (i < 0 && std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) ==
                     reportedUnknown_.end()) {
        reportedUnknown_.emplace_back(name);
        Log::error("[Input] Input button {0} is not set up", name);
    }
    return i;
}

float Input::getAxis(std::string_view name) {
    int i = axisOrReport(name);
    return i < 0 ? 0.0f : axisState_[i].value;
}

float Input::getAxisRaw(std::string_view name) {
    int i = axisOrReport(name);
    return i < 0 ? 0.0f : axisState_[i].raw;
}

void Input::setAxisOverride(std::string_view name, float value) {
    int i = axisOrReport(name);
    if (i < 0) return;
    auto& st = axisState_[i];
    st.overridden = true;
    st.overrideValue = std::clamp(value, -1.0f, 1.0f);
    // Readable at once, not only from the next latch.
    st.value = st.raw = st.overrideValue;
}

void Input::clearAxisOverride(std::string_view name) {
    // Looks the name up directly, so clearing an unknown axis logs nothing.
    int i = map_.axisIndex(name);
    if (i < 0) return;
    auto& st = axisState_[i];
    st.overridden = false;
    // Reads 0 until the next latch works out the real value.
    st.value = st.raw = 0.0f;
}

// Needs an index that buttonOrReport() found. One matching binding is enough, so pressing a second
// bound key while the first is held gives another down edge.
bool Input::buttonField(int index, bool Digital::*field) const {
    const ButtonDef& b = map_.buttons()[index];
    for (Key k : b.keys)
        if (keys_[static_cast<size_t>(k)].*field) return true;
    for (MouseButton m : b.mouseButtons)
        if (mouseButtons_[static_cast<size_t>(m)].*field) return true;
    for (PadButton p : b.padButtons)
        if (anyPadButton(p, field)) return true;
    return false;
}

bool Input::getButton(std::string_view name) {
    int i = buttonOrReport(name);
    return i >= 0 && buttonField(i, &Digital::held);
}

bool Input::getButtonDown(std::string_view name) {
    int i = buttonOrReport(name);
    return i >= 0 && buttonField(i, &Digital::down);
}

bool Input::getButtonUp(std::string_view name) {
    int i = buttonOrReport(name);
    return i >= 0 && buttonField(i, &Digital::up);
}

// Keys, mouse, touches, pads.

bool Input::getKey(Key key) const {
    auto i = static_cast<size_t>(key);
    return i < keys_.size() && keys_[i].held;
}
bool Input::getKeyDown(Key key) const {
    auto i = static_cast<size_t>(key);
    return i < keys_.size() && keys_[i].down;
}
bool Input::getKeyUp(Key key) const {
    auto i = static_cast<size_t>(key);
    return i < keys_.size() && keys_[i].up;
}
bool Input::getMouseButton(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < mouseButtons_.size() && mouseButtons_[i].held;
}
bool Input::getMouseButtonDown(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < mouseButtons_.size() && mouseButtons_[i].down;
}
bool Input::getMouseButtonUp(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < mouseButtons_.size() && mouseButtons_[i].up;
}

// Unlike findRecord(), this also finds a finger in the frame that reports its lift. If the same id
// is already down again, the older record is returned until the next latch.
const Touch* Input::findTouch(int fingerId) const {
    for (const auto& r : touches_)
        if (r.touch.fingerId == fingerId) return &r.touch;
    return nullptr;
}

bool Input::isPadConnected(int padId) const {
    return padId >= 0 && findPad(padId) != nullptr;
}

int Input::connectedPadCount() const {
    return static_cast<int>(
        std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.id >= 0; }));
}

// Gives the stored axis value without dead zone or scale; those belong to the named axes.
float Input::padAxis(int padId, PadAxis axis) const {
    const Pad* p = findPad(padId);
    auto i = static_cast<size_t>(axis);
    return p && padId >= 0 && i < p->axes.size() ? p->axes[i] : 0.0f;
}

bool Input::padButton(int padId, PadButton button) const {
    const Pad* p = findPad(padId);
    auto i = static_cast<size_t>(button);
    return p && padId >= 0 && i < p->buttons.size() && p->buttons[i].held;
}

void Input::setScript(std::unique_ptr<InputScript> script) {
    // Destroys the previous script, so a script must not replace itself while it is playing. With
    // null, update() goes straight to the latch.
    script_ = std::move(script);
}

}  // namespace engine
