#pragma once
// A renderer with its own windowless context and output target: what
// tests, screenshots and benchmarks draw through.

#include "engine/render/offscreen_context.h"
#include "engine/render/renderer.h"

#include <memory>
#include <string>

namespace engine {

class Image;

class OffscreenRenderer {
public:
    // nullptr and the reason in `error` when no context can be made (no
    // EGL, no driver) or the renderer cannot start on it.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height,
                                                     const RendererConfig& config,
                                                     std::string& error,
                                                     GlApi api = GlApi::Desktop);
    ~OffscreenRenderer();

    Renderer& renderer() { return *renderer_; }
    OffscreenContext& context() { return *context_; }

    // Throws the GL context away and draws on in a new one, as a phone does
    // when it takes the context while the game is in the background. False
    // and the reason in `error` when no new context can be made or used.
    bool replaceContext(std::string& error);

    // Empty string on success.
    std::string readPixels(Image& image);
    std::string savePng(const std::string& path);

private:
    OffscreenRenderer() = default;
    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine
