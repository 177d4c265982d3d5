#pragma once
// A TrueType font rasterised on demand into one CPU-side 8-bit coverage
// atlas. Glyphs are baked at the pixel size they are shown at, so text is
// crisp at any canvas scale. The renderer uploads pixels() whenever
// version() changes; the UI never touches a GPU.
//
// Atlas rows are stored top row first. Its size is fixed, so uvs handed out
// stay valid; when it is full it is cleared and the glyphs in use are baked
// again (the texts drawn that frame may show stale glyphs for one frame).
//
// All storage is taken when the atlas is made: the pixels, the glyph table
// and the rasteriser's scratch. Baking a glyph at a size never seen before,
// as a label growing on approach does every few frames, takes nothing from
// the heap.

#include "engine/core/math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 1024;
    /// Glyphs held at once; the atlas's pixels fill up well before this.
    static constexpr int kMaxGlyphs = 3072;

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
    size_t glyphCount() const { return glyphCount_; }

private:
    bool place(int w, int h, int& x, int& y);
    void reset();
    /// The table slot of a key: its own, or the empty one where it belongs.
    size_t slotFor(uint64_t key) const;

    struct FontData;
    struct Slot {
        uint64_t key = 0;  ///< pixel size << 32 | code point; 0 is empty (sizes start at 1)
        Glyph glyph;
    };
    std::unique_ptr<FontData> font_;
    bool loaded_ = false;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint32_t version_ = 1;
    // Open addressing with linear probing, a power of two of slots kept at
    // most three quarters full.
    std::vector<Slot> slots_;
    size_t glyphCount_ = 0;
};

}  // namespace engine
