/*
 * Holds RGBA8 pixels in one tightly packed array and moves them to and from PNG files through stb.
 * Pixel access ignores coordinates outside the picture, so callers may draw over the edge. File
 * errors come back as text and nothing here throws them.
 */
#include "engine/render/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fmt/format.h>

namespace engine {

Image::Image(int width, int height) {
    resize(width, height);
}

// Wipes the old picture, even at an unchanged size. Negative sizes count as 0, and the product is
// taken in size_t so that large pictures don't overflow int.
void Image::resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 0);
}

uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    // Red lands in the top byte: (255, 128, 0, 255) reads as 0xff8000ff.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Image::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

std::string Image::savePng(const std::string& path) const {
    if (empty()) return fmt::format("{0}: nothing to save, the image is empty", path);
    if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
        return fmt::format("{0}: could not write the PNG file", path);
    }
    return {};
}

Image Image::loadPng(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Asks for 4 channels whatever the file holds, so the copy below can count on w × h × 4 bytes.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = fmt::format("{0}: {1}", path, stbi_failure_reason());
        return {};
    }
    Image image(w, h);
    std::copy(data, data + static_cast<size_t>(w) * h * 4, image.pixels_.begin());
    stbi_image_free(data);
    error.clear();
    return image;
}

}  // namespace engine
