/*
 * Opens an SDL window with an OpenGL context, pumps its events to callbacks, and wraps a few
 * system services such as links and the clipboard. open builds an Impl step by step and hands it
 * to the Window only once both window and context exist. The remaining Window methods work on that
 * Impl or on SDL's global state. The clipboard functions depend on the video subsystem that open
 * starts.
 */
#include "engine/platform/window.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <string>

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool ownsVideo = false;

    // Releases in reverse order of creation: context, window, then subsystems. Each step is tested
    // because open can return early with only some of them made, and this destructor is then its
    // whole cleanup.
    ~Impl() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

namespace {
constexpr const char* kNoDisplay =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
    "use --headless to run without a window";
}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& s, std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__)
    // Asked before SDL starts, which would otherwise print its own probing errors.
    const auto set = [](const char* name) {
        // A variable that is set but empty counts as not set.
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = kNoDisplay;
        return nullptr;
    }
#endif
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after the init succeeded, so a failed start is not matched by a quit. From here
    // each early return shuts the subsystems down through ~Impl.
    impl->ownsVideo = true;
    // With no display SDL falls back to a driver that draws nowhere; a game
    // window there would run unseen, so say so unless it was asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER=dummy the driver "dummy" is accepted, since it equals what was asked.
    // With the variable unset the same driver is refused.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = kNoDisplay;
        return nullptr;
    }
#if defined(__ANDROID__)
    const bool gles = true;
#else
    const bool gles = s.gles;
#endif
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both. The request is OpenGL ES 3.0 with gles and core 3.3 without.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A full-screen window is made at the display's size: without a window
    // manager (a virtual display) nothing would grow it afterwards.
    int width = s.width, height = s.height;
    SDL_DisplayMode mode;
    // If the display mode cannot be read, the size from the settings stays in use.
    if (s.fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    impl->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl) {
        error = std::string(gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 context: ") +
                SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->gl);
    auto w = std::unique_ptr<Window>(new Window());
    w->impl_ = std::move(impl);
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    w->setVsync(s.vsync);
    w->setKeepScreenOn(true);
    return w;
}

Window::~Window() = default;

// Empties the whole queue on each call. raw sees each event before the specific callbacks do. A
// quit does not stop the loop: later events are still delivered, and false is returned at the end.
bool Window::pumpEvents(const WindowEvents& events) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (events.raw) events.raw(&e);
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                if (events.quit) events.quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (events.suspended) events.suspended();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (events.resumed) events.resumed();
                break;
            case SDL_RENDER_DEVICE_RESET:
                // SDL made the new context current itself; that one is ours now.
                if (SDL_GLContext current = SDL_GL_GetCurrentContext();
                    current && current != impl_->gl) {
                    impl_->gl = current;
                }
                if (events.contextReset) events.contextReset();
                break;
            case SDL_WINDOWEVENT:
                // Reports drawable pixels, not the window size carried by the event; on a high-DPI
                // screen the two differ.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && events.resized)
                    events.resized(drawableWidth(), drawableHeight());
                break;
            default:
                break;
        }
    }
    return open;
}

void Window::swapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

// Screen coordinates, the unit of SDL's mouse positions. A high-DPI window may give 800 here and
// 1600 from drawableWidth.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}

void Window::setFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// An interval of -1 asks for adaptive sync, and SDL returns nonzero where it is not supported; the
// call below then sets 1. With vsync off the first call is skipped and the interval becomes 0.
void Window::setVsync(bool vsync) {
    // Adaptive sync first where the driver has it, then plain.
    if (vsync && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

void Window::setKeepScreenOn(bool keepOn) {
    if (keepOn)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void* Window::glProcAddress(const char* name) const {
    return SDL_GL_GetProcAddress(name);
}

namespace platform {

// SDL creates the folder if needed and returns the path with a trailing separator, so file names
// can be appended directly. An empty string means failure.
std::string userDataDir(const std::string& organisation, const std::string& app) {
    char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!path) {
        Log::error("No per-user data folder: {0}", SDL_GetError());
        return {};
    }
    std::string out(path);
    SDL_free(path);
    return out;
}

bool openUrl(const std::string& url) {
    // Links come from content and settings; only web links may start a program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::error("Not opening \"{0}\": only http and https links are opened", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::error("Could not open {0}: {1}", url, SDL_GetError());
        return false;
    }
    return true;
}

bool setClipboardText(const std::string& text) {
    // SDL's clipboard needs the video subsystem, so a run without a window gets false here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// An empty result can mean no video, no text or a failed read. SDL allocates the text, so it is
// copied and then released with SDL_free.
std::string clipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
}

}  // namespace platform
}  // namespace engine
