/*
 * Gives each texture an id of its own and, when the texture dies, posts that id to the release
 * queue if it was marked as held by the GPU.
 */
#include "engine/render/texture.h"

#include "engine/render/gpu_release_queue.h"

namespace engine {
namespace {

uint64_t nextTextureId() {
    // Atomic, so textures made on different threads get different ids; relaxed order is enough
    // because the counter guards no other data.
    static std::atomic<uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Texture::Texture(Image image, TextureFilter filter, TextureWrap wrap, bool mipmaps)
    : filter(filter),
      wrap(wrap),
      mipmaps(mipmaps),
      image_(std::move(image)),
      id_(nextTextureId()) {}

Texture::~Texture() {
    if (gpuResident_.load(std::memory_order_relaxed)) {
        GpuReleaseQueue::instance().post(GpuReleaseQueue::Kind::Texture, id_);
    }
}

std::unique_ptr<Texture> Texture::loadPng(const std::string& path, std::string& error) {
    Image image = Image::loadPng(path, error);
    // The error text decides failure here, not the image's size.
    if (!error.empty()) return nullptr;
    return std::make_unique<Texture>(std::move(image));
}

std::unique_ptr<Texture> Texture::solid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                        uint8_t a) {
    Image image(width, height);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, r, g, b, a);
    }
    return std::make_unique<Texture>(std::move(image));
}

}  // namespace engine
