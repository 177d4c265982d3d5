/*
 * Bakes glyphs into a shared coverage atlas when they are first asked for and remembers where each
 * one went. glyph() looks up size and code point in a hash table; on a miss it measures the
 * outline, reserves room with place(), rasterises into the pixels and stores the entry. The table,
 * the pixels and the shelf position describe the same atlas, so reset() clears them together, both
 * when a font is loaded and when room runs out. A font must be loaded first; until then the
 * lookups return empty values.
 */
#include "engine/ui/font_atlas.h"

#include "engine/core/log.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <cstdlib>

namespace engine {
namespace {

// The rasteriser's working memory while one glyph is baked: outline points,
// edges and scanlines. It is all let go by the end of the glyph, so a bump
// area reset before each glyph serves it; a glyph needing more than the area
// (far beyond the largest size allowed) falls back to the heap.
struct BakeScratch {
    static constexpr size_t kBytes = 512 * 1024;
    static constexpr size_t kAlign = 16;
    std::vector<unsigned char> area = std::vector<unsigned char>(kBytes);
    size_t used = 0;
};

void* scratchAlloc(size_t size, void* user) {
    auto* s = static_cast<BakeScratch*>(user);
    if (s) {
        // Rounds the start up to the next multiple of 16: with used = 20, (20 + 15) & ~15 gives
        // 32.
        const size_t at = (s->used + BakeScratch::kAlign - 1) & ~(BakeScratch::kAlign - 1);
        if (at + size <= s->area.size()) {
            s->used = at + size;
            return s->area.data() + at;
        }
    }
    return std::malloc(size);
}

// Blocks inside the area are not returned one by one; glyph() takes them all back by setting used
// to 0. The address test separates them from heap fallbacks, which must go to free().
void scratchFree(void* p, void* user) {
    auto* s = static_cast<BakeScratch*>(user);
    auto* bytes = static_cast<unsigned char*>(p);
    if (s && bytes >= s->area.data() && bytes < s->area.data() + s->area.size()) return;
    std::free(p);
}

}  // namespace
}  // namespace engine

// Static, so another module baking fonts cannot clash with these symbols.
#define STBTT_STATIC
#define STBTT_malloc(x, u) ::engine::scratchAlloc(x, u)
#define STBTT_free(x, u) ::engine::scratchFree(x, u)
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace engine {

struct FontAtlas::FontData {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    BakeScratch scratch;
};

namespace {
constexpr int kPadding = 1;  // keeps neighbours from bleeding under filtering
constexpr int kMaxPixelSize = 512;
constexpr size_t kSlots = 4096;  // a power of two above kMaxGlyphs / 0.75
static_assert(FontAtlas::kMaxGlyphs * 4 <= static_cast<int>(kSlots) * 3);

// The slot index uses just the low 12 bits, while the pixel size sits above bit 32. Without
// mixing, one character at many sizes would start probing from the same slot each time.
uint64_t mix(uint64_t key) {
    key ^= key >> 29;
    key *= 0xbf58476d1ce4e5b9ull;
    return key ^ (key >> 32);
}
}  // namespace

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0), slots_(kSlots) {}
FontAtlas::~FontAtlas() = default;

// The probe ends because the table is never more than three quarters full, so an empty slot
// exists.
size_t FontAtlas::slotFor(uint64_t key) const {
    size_t i = mix(key) & (kSlots - 1);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & (kSlots - 1);
    return i;
}

bool FontAtlas::loadFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // Built on the side, so a failed load returns with the previous font and its glyphs untouched.
    auto data = std::make_unique<FontData>();
    data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int offset = stbtt_GetFontOffsetForIndex(data->bytes.data(), 0);
    if (data->bytes.empty() || offset < 0 ||
        !stbtt_InitFont(&data->info, data->bytes.data(), offset)) {
        error = file.string() + ": not a TrueType font";
        return false;
    }
    // stb_truetype hands userdata to the allocation macros above. The pointer survives the move
    // below, since that moves the unique_ptr and not the FontData it owns.
    data->info.userdata = &data->scratch;
    font_ = std::move(data);
    loaded_ = true;
    reset();
    return true;
}

void FontAtlas::reset() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    glyphCount_ = 0;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // Wiping the pixels is a change too, so the renderer must upload again.
    ++version_;
}

// Fills shelves from left to right, each as high as its tallest glyph. On an empty atlas a 20×30
// glyph lands at (1, 1) and moves shelfX_ to 21; the next lands at x = 22, leaving column 21
// blank. The next shelf would start at row 32. On failure the caller resets the atlas before
// trying again.
bool FontAtlas::place(int w, int h, int& x, int& y) {
    if (w + 2 * kPadding > kWidth) return false;
    if (shelfX_ + w + kPadding > kWidth) {  // next shelf
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 2 * kPadding > kHeight) return false;
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + 2 * kPadding);
    return true;
}

// The result refers into the slot table. A later call that resets the atlas overwrites it, so copy
// the glyph if it must outlast further lookups.
const FontAtlas::Glyph& FontAtlas::glyph(uint32_t codepoint, int pixelSize) {
    static const Glyph empty;
    if (!loaded_) return empty;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    size_t slot = slotFor(key);
    if (slots_[slot].key == key) return slots_[slot].glyph;
    if (glyphCount_ >= static_cast<size_t>(kMaxGlyphs)) {
        Log::error("[FontAtlas] Glyph atlas full at {0} glyphs; rebuilding it", glyphCount_);
        reset();
        slot = slotFor(key);
    }

    const stbtt_fontinfo& f = font_->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&f, static_cast<float>(pixelSize));
    int index = stbtt_FindGlyphIndex(&f, static_cast<int>(codepoint));
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f, index, &advance, &bearing);
    g.advance = advance * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f, index, scale, scale, &x0, &y0, &x1, &y1);
    g.width = x1 - x0;
    // A box from y0 = -20 to y1 = 5 is 25 pixels high and gets offset.y = -5, as it reaches 5
    // pixels below the baseline.
    g.height = y1 - y0;
    // stb's box is y-down from the baseline; ours is y-up.
    g.offset = Vec2(static_cast<float>(x0), static_cast<float>(-y1));
    // A glyph without ink, such as a space, takes no atlas room and leaves the version alone, but
    // is still cached for its advance.
    if (g.width > 0 && g.height > 0) {
        if (!place(g.width, g.height, g.x, g.y)) {
            // Full: start again; the texts in use bake what they need afresh.
            Log::error("[FontAtlas] Glyph atlas full at {0} glyphs; rebuilding it", glyphCount_);
            reset();
            // The earlier probe may have stepped past entries that are now gone. Storing at the
            // old slot would hide the glyph, because a lookup stops at the first empty slot.
            slot = slotFor(key);
            if (!place(g.width, g.height, g.x, g.y)) return empty;
        }
        font_->scratch.used = 0;
        stbtt_MakeGlyphBitmap(&f, &pixels_[static_cast<size_t>(g.y) * kWidth + g.x], g.width,
                              g.height, kWidth, scale, scale, index);
        ++version_;
    }
    slots_[slot] = Slot{key, g};
    ++glyphCount_;
    return slots_[slot].glyph;
}

float FontAtlas::kerning(uint32_t left, uint32_t right, int pixelSize) const {
    if (!loaded_) return 0;
    const stbtt_fontinfo& f = font_->info;
    float scale = stbtt_ScaleForMappingEmToPixels(&f, static_cast<float>(pixelSize));
    return stbtt_GetCodepointKernAdvance(&f, static_cast<int>(left), static_cast<int>(right)) *
           scale;
}

FontAtlas::LineMetrics FontAtlas::metrics(int pixelSize) const {
    if (!loaded_) return {};
    const stbtt_fontinfo& f = font_->info;
    float scale = stbtt_ScaleForMappingEmToPixels(&f, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f, &ascent, &descent, &gap);
    // stb reports descent as negative below the baseline, hence the sign change. With 1000 units
    // per em at 32 pixels, ascent 800 and descent -200 become 25.6 and 6.4.
    return {ascent * scale, -descent * scale, gap * scale};
}

}  // namespace engine
