#pragma once
// Turns SDL's input events into the engine's Input events: keys by scancode
// (the key's place on the keyboard, so WASD stays WASD on any layout), the
// mouse, the wheel, fingers and game controllers.
//
// Positions become drawable pixels with the origin at the bottom-left: SDL
// gives the mouse in window coordinates with y down (fewer than the pixels
// on a high-DPI screen) and fingers as 0..1 of the window, so both are
// scaled and flipped here.
//
// Controllers go through SDL's GameController API, which names the buttons
// and sticks of any pad in its built-in community mapping database. Pads are
// opened when SDL reports them added (also those plugged in before start)
// and numbered from 0 in the order they arrive, reusing freed numbers.
// Losing focus or going to the background lets go of everything held.
//
// The header is SDL-free (events come in as `const void*`), so the game
// loop can hold a translator without pulling SDL into its callers.

#include "engine/input/input.h"
#include "engine/input/input_codes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class SdlInputTranslator {
public:
    explicit SdlInputTranslator(Input& input);
    ~SdlInputTranslator();
    SdlInputTranslator(const SdlInputTranslator&) = delete;
    SdlInputTranslator& operator=(const SdlInputTranslator&) = delete;

    /// The window in SDL's screen coordinates and its drawable size in pixels.
    void setScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    /// One event (a `const SDL_Event*`); true when it was input and was used.
    bool handle(const void* sdlEvent);

    /// Adds controller mappings from a file in SDL's database format on top
    /// of the built-in ones; the number added, or −1 with the reason.
    static int addControllerMappings(const std::string& file, std::string& error);

    /// The engine pad number of an SDL joystick instance, or −1.
    int padOf(int32_t joystickInstance) const;
    int openPads() const;

    static std::optional<Key> keyFromScancode(int scancode);
    static std::optional<PadButton> padButtonFromSdl(int controllerButton);
    static std::optional<PadAxis> padAxisFromSdl(int controllerAxis);

private:
    struct PadSlot {
        int32_t instance = -1;  ///< SDL joystick instance id; −1: free
        void* controller = nullptr;
    };
    struct FingerSlot {
        int64_t touchDevice = 0;
        int64_t sdlFinger = 0;
        int engineId = 0;  ///< 0: free (finger 0 is the mouse's on --mobile)
    };

    void releaseAll();
    void controllerAdded(int deviceIndex);
    void controllerRemoved(int32_t instance);
    void finger(uint32_t type, int64_t device, int64_t id, float x, float y);
    int fingerId(int64_t device, int64_t id, bool create);
    Vec2 mousePixels(int x, int y) const;

    Input& input_;
    int windowWidth_ = 1, windowHeight_ = 1;
    int drawableWidth_ = 1, drawableHeight_ = 1;
    std::array<PadSlot, Input::kMaxPads> pads_{};
    std::array<FingerSlot, Input::kMaxTouches> fingers_{};
};

}  // namespace engine
