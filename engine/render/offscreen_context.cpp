/*
 * Brings up EGL without a window and leaves a GL context current on the calling thread. create()
 * loads the library, opens a display, binds the API, picks a configuration and makes the context,
 * storing each handle as soon as it exists. A failing step can therefore simply return, and the
 * destructor of the partly filled Handles takes down what was made. makeCurrent() ends the setup
 * and can be called again after another context has taken the thread.
 */
#include "engine/render/offscreen_context.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

namespace engine {

struct OffscreenContext::Handles {
    void* library = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    // Runs for half-made contexts too, so each handle is tested first. The context is released
    // before it is destroyed, because EGL defers destroying one that is still current. The library
    // closes last, after the final EGL call.
    ~Handles() {
        if (display != EGL_NO_DISPLAY) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            eglTerminate(display);
        }
        if (library) dlclose(library);
    }
};

namespace {

std::string eglErrorText(const char* what) {
    // eglGetError reports the thread's latest EGL call and resets the error, so call this straight
    // after the failure. A code of 12291 prints as 0x3003.
    return fmt::format("{0} failed (EGL error 0x{1:x})", what,
                       static_cast<unsigned>(eglGetError()));
}

EGLDisplay openDisplay() {
    // Surfaceless first: it needs no X server and no GPU device node.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(GlApi api, std::string& error) {
    std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
    ctx->api_ = api;
    ctx->handles_ = std::make_unique<Handles>();
    Handles& h = *ctx->handles_;

    // libepoxy aborts the process when it cannot load EGL, so look first.
    h.library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!h.library) {
        const char* why = dlerror();
        error = fmt::format("EGL is not available: {0}", why ? why : "libEGL.so.1 not found");
        return nullptr;
    }
    h.display = openDisplay();
    if (h.display == EGL_NO_DISPLAY) {
        error = "EGL has no display to render offscreen";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(h.display, &major, &minor)) {
        // A display that did not initialize is forgotten, so that ~Handles makes no calls on it.
        h.display = EGL_NO_DISPLAY;
        error = eglErrorText("eglInitialize");
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound to this thread, so the binding has to
    // come first.
    if (!eglBindAPI(api == GlApi::Desktop ? EGL_OPENGL_API : EGL_OPENGL_ES_API)) {
        error = eglErrorText("eglBindAPI");
        return nullptr;
    }
    const EGLint renderable = api == GlApi::Desktop ? EGL_OPENGL_BIT : EGL_OPENGL_ES3_BIT;
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Prefers a configuration that can back a pbuffer. The second pass, with a surface mask of 0,
    // accepts one with any surface support. eglChooseConfig also succeeds when nothing matches,
    // hence the test of count.
    for (EGLint surfaceType : {EGLint(EGL_PBUFFER_BIT), EGLint(0)}) {
        const EGLint attribs[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, surfaceType,
                                  EGL_RED_SIZE,        8,          EGL_GREEN_SIZE,   8,
                                  EGL_BLUE_SIZE,       8,          EGL_NONE};
        if (eglChooseConfig(h.display, attribs, &config, 1, &count) && count > 0) break;
    }
    if (count <= 0) {
        error = "EGL offers no configuration for the requested GL API";
        return nullptr;
    }
    const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    // No profile mask here: profiles apply to desktop GL only.
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                EGL_NONE};
    h.context = eglCreateContext(h.display, config, EGL_NO_CONTEXT,
                                 api == GlApi::Desktop ? desktopAttribs : esAttribs);
    if (h.context == EGL_NO_CONTEXT) {
        error = eglErrorText(api == GlApi::Desktop ? "creating a GL 3.3 core context"
                                                   : "creating a GLES 3.0 context");
        return nullptr;
    }
    // Without this extension a context needs a surface to become current, so a 1x1 pbuffer stands
    // in. With it, surface stays EGL_NO_SURFACE and makeCurrent() passes that on.
    if (!epoxy_has_egl_extension(h.display, "EGL_KHR_surfaceless_context")) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        h.surface = eglCreatePbufferSurface(h.display, config, pbuffer);
        if (h.surface == EGL_NO_SURFACE) {
            error = eglErrorText("eglCreatePbufferSurface");
            return nullptr;
        }
    }
    if (!ctx->makeCurrent()) {
        error = eglErrorText("eglMakeCurrent");
        return nullptr;
    }
    return ctx;
}

// Defaulted here, where Handles is complete, as unique_ptr needs the full type to delete it.
OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::makeCurrent() {
    const Handles& h = *handles_;
    return eglMakeCurrent(h.display, h.surface, h.surface, h.context) == EGL_TRUE;
}

std::string OffscreenContext::rendererName() const {
    // glGetString returns null when no context is current, and the text then shows "?".
    const GLubyte* name = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    return fmt::format("{0} ({1})", name ? reinterpret_cast<const char*>(name) : "?",
                       version ? reinterpret_cast<const char*>(version) : "?");
}

}  // namespace engine
