#pragma once
// A TrueType font rasterised on demand into one CPU-side 8-bit coverage
// atlas. Glyphs are baked at the pixel size they are shown at, so text is
// crisp at any canvas scale. The renderer uploads pixels() whenever
// version() changes; the UI never touches a GPU.
//
// Atlas rows are stored top row first. Its size is fixed, so uvs handed out
// stay valid; when it is full it is cleared and the glyphs in use are baked
// again (the texts drawn that frame may show stale glyphs for one frame).

#include "engine/core/math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FontAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 1024;

    struct Glyph {
        int x = 0, y = 0;  ///< atlas pixel of the bitmap's top-left corner
        int width = 0, height = 0;
        Vec2 offset{0, 0};  ///< pixels from the pen on the baseline to the bitmap's lower-left
        float advance = 0;  ///< pixels
    };
    struct LineMetrics {
        float ascent = 0;   ///< pixels above the baseline
        float descent = 0;  ///< pixels below it (positive)
        float lineGap = 0;
        float lineHeight() const { return ascent + descent + lineGap; }
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool loadFile(const std::filesystem::path& file, std::string& error);
    bool loaded() const { return loaded_; }

    /// The glyph of a code point at a pixel size (the em size), baked on first use.
    const Glyph& glyph(uint32_t codepoint, int pixelSize);
    float kerning(uint32_t left, uint32_t right, int pixelSize) const;  ///< pixels
    LineMetrics metrics(int pixelSize) const;

    int width() const { return kWidth; }
    int height() const { return kHeight; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Changes whenever pixels() changes.
    uint32_t version() const { return version_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    bool place(int w, int h, int& x, int& y);
    void reset();

    struct FontData;
    std::unique_ptr<FontData> font_;
    bool loaded_ = false;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint32_t version_ = 1;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace engine
