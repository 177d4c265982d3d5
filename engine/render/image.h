#pragma once
// An RGBA8 picture in memory, top row first. Loads and saves PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    Image() = default;
    Image(int width, int height);  ///< filled with transparent black

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Keeps the buffer's capacity, so reading frames back reuses it.
    void resize(int width, int height);

    // RGBA of one pixel; (0, 0) is the top left.
    uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    // Empty string on success, otherwise the reason (naming the file).
    std::string savePng(const std::string& path) const;
    static Image loadPng(const std::string& path, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
