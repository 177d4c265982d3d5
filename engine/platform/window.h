#pragma once
// The game's window and its GL context (SDL2). OpenGL 3.3 core on desktop;
// the phone build asks for GLES 3.0 through the same calls.

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WindowSettings {
    std::string title = "Vandrel";
    int width = 1280;  ///< px, in screen coordinates
    int height = 720;  ///< px
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool highDpi = true;
    bool gles = false;  ///< an OpenGL ES 3.0 context, as on phones, also on desktop
};

/// What the window reports while pumping its events.
struct WindowEvents {
    std::function<void()> quit;
    std::function<void(int width, int height)> resized;  ///< drawable size, px
    std::function<void()> suspended;                     ///< sent to the background
    std::function<void()> resumed;
    /// The GL context was lost and a new one is current (a phone may do this
    /// while the app is away): every GL object must be made again.
    std::function<void()> contextReset;
    /// Every raw SDL event, for the input layer's translator (a `const SDL_Event*`).
    std::function<void(const void* sdlEvent)> raw;
};

class Window {
public:
    /// Opens the window with a current GL context; null and a reason when it cannot.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles pending events; false once the window was asked to close.
    bool pumpEvents(const WindowEvents& events);
    void swapBuffers();

    int drawableWidth() const;
    int drawableHeight() const;
    /// The size in screen coordinates, which mouse events use (fewer than the pixels on high DPI).
    int width() const;
    int height() const;
    void setFullscreen(bool fullscreen);
    void setVsync(bool vsync);
    /// The screen saver and screen dimming stay off while playing.
    void setKeepScreenOn(bool keepOn);
    /// GL function pointers, for the renderer's loader.
    void* glProcAddress(const char* name) const;

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Services of the operating system behind one interface (SDL on desktop).
namespace platform {
/// The per-user folder for saved progress; created if missing. Empty on failure.
std::string userDataDir(const std::string& organisation, const std::string& app);
/// Opens a link in the browser; only http and https links are opened.
bool openUrl(const std::string& url);
bool setClipboardText(const std::string& text);
std::string clipboardText();
}  // namespace platform

}  // namespace engine
