#pragma once
// A GL context with no window, made through EGL (Mesa's surfaceless
// platform runs on llvmpipe without X). Tests, screenshots and benchmarks
// render through it into the renderer's own offscreen target.

#include <memory>
#include <string>

namespace engine {

enum class GlApi {
    Desktop,  ///< OpenGL 3.3 core
    Es,       ///< OpenGL ES 3.0, as on phones
};

class OffscreenContext {
public:
    // nullptr and the reason in `error` when EGL or a suitable driver is
    // missing; nothing aborts. The context is current on return.
    static std::unique_ptr<OffscreenContext> create(GlApi api, std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool makeCurrent();
    GlApi api() const { return api_; }
    // "Mesa llvmpipe ..." and the like, for logs.
    std::string rendererName() const;

    struct Handles;

private:
    OffscreenContext() = default;
    std::unique_ptr<Handles> handles_;
    GlApi api_ = GlApi::Desktop;
};

}  // namespace engine
