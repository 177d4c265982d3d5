#pragma once
// An RGBA8 texture: a picture plus how it is sampled. Uploaded by the
// renderer on first use and again after markChanged().

#include "engine/render/image.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    explicit Texture(Image image, TextureFilter filter = TextureFilter::Linear,
                     TextureWrap wrap = TextureWrap::Repeat, bool mipmaps = true);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // nullptr and the reason in `error` when the file cannot be read.
    static std::unique_ptr<Texture> loadPng(const std::string& path, std::string& error);
    // A width × height texture of one colour (RGBA 0..255).
    static std::unique_ptr<Texture> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                          uint8_t a = 255);

    Image& image() { return image_; }
    const Image& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    bool mipmaps = true;
    /// Only the alpha carries anything and the colour is white (glyphs):
    /// the GPU keeps one byte a texel instead of four and reads it back as
    /// white with that alpha.
    bool alphaOnly = false;

    void markChanged() { ++revision_; }
    uint64_t id() const { return id_; }
    uint64_t revision() const { return revision_; }
    void setGpuResident() const { gpuResident_.store(true, std::memory_order_relaxed); }

private:
    Image image_;
    uint64_t id_;
    uint64_t revision_ = 1;
    mutable std::atomic<bool> gpuResident_{false};
};

}  // namespace engine
