/*
 * Pairs a windowless context with a renderer and keeps their lifetimes in order. The context is
 * made first, since the renderer starts on whichever context is current, and it is released last.
 */
#include "engine/render/offscreen_renderer.h"

#include "engine/render/image.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height,
                                                             const RendererConfig& config,
                                                             std::string& error, GlApi api) {
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->context_ = OffscreenContext::create(api, error);
    if (!r->context_) return nullptr;
    r->renderer_ = Renderer::create(config, error);
    if (!r->renderer_) return nullptr;
    r->renderer_->setOffscreenOutput(width, height);
    return r;
}

// The renderer's GL objects go before the context that holds them.
OffscreenRenderer::~OffscreenRenderer() {
    // Another context may be current by now, and GL deletes objects in the current one.
    if (context_) context_->makeCurrent();
    renderer_.reset();
    context_.reset();
}

bool OffscreenRenderer::replaceContext(std::string& error) {
    // Read before the old context is dropped. The renderer hears of the loss first and is restored
    // only once the new context is current.
    const GlApi api = context_->api();
    renderer_->contextLost();
    context_.reset();
    context_ = OffscreenContext::create(api, error);
    if (!context_) return false;
    return renderer_->contextRestored(error);
}

std::string OffscreenRenderer::readPixels(Image& image) {
    return renderer_->readPixels(image);
}

std::string OffscreenRenderer::savePng(const std::string& path) {
    Image image;
    if (std::string e = readPixels(image); !e.empty()) return e;
    return image.savePng(path);
}

}  // namespace engine
