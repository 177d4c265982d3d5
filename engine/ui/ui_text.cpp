/*
 * Lays out UTF-8 text and draws it as one quad per visible glyph. The text is decoded to code
 * points, layout() splits these into lines measured in font pixels, and populate() or measure()
 * converts the results back to local units. Both callers overwrite the shared codepoints_ and
 * lines_, so each runs its own layout before reading them. Nothing is drawn while the font is not
 * loaded.
 */
#include "engine/ui/ui_text.h"

#include "engine/ui/font_atlas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Decodes UTF-8; a broken sequence reads as U+FFFD and decoding carries on.
void decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last byte needed must exist: a three-byte character starting at index 5 of a 7-byte
        // string would need index 7, so it is broken.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For C3 A9 that is 3, and 3 * 64 + 0x29 gives U+00E9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n >> 6) != 2) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still decoded.
        i += ok ? extra + 1 : 1;
    }
}

int pixelSizeFor(float fontSize, float pixelsPerUnit) {
    return std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
}

}  // namespace

// Room for a usual text when the scene is made, so a label first shown or
// first switched on mid-race (a hint coming into view, a lap message) lays
// out without growing its lists; onCreated makes more for a longer text.
constexpr size_t kMinCodepoints = 64, kMinLines = 8;

UIText::UIText() {
    raycastTarget = false;
    codepoints_.reserve(kMinCodepoints);
    lines_.reserve(kMinLines);
}

void UIText::onCreated() {
    UIGraphic::onCreated();
    // The byte count is enough, since each code point uses up at least one byte.
    codepoints_.reserve(std::max(kMinCodepoints, text.size()));
    lines_.reserve(
        std::max(kMinLines, static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 4));
}

// Lines are half-open ranges into codepoints_, with widths in font pixels. With a limit of 50 and
// 10 per character, "abc def" breaks at the e, where 50 + 10 exceeds 50: the first line is 0 to 3,
// 30 wide, and the second 4 to 7, also 30. The space at the break belongs to neither. A word with
// no space before it on its line is not broken and may run past the limit.
void UIText::layout(FontAtlas& font, int pixelSize, float maxWidthPx) {
    decodeUtf8(text, codepoints_);
    lines_.clear();
    size_t start = 0;
    float pen = 0;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0, penAfterSpace = 0;
    for (size_t i = 0; i < codepoints_.size(); ++i) {
        uint32_t cp = codepoints_[i];
        if (cp == '\n') {
            lines_.push_back({start, i, pen});
            start = i + 1;
            pen = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float adv = font.glyph(cp, pixelSize).advance;
        if (i > start) adv += font.kerning(codepoints_[i - 1], cp, pixelSize);
        if (cp == ' ') {
            lastSpace = i;
            widthAtSpace = pen;
            penAfterSpace = pen + adv;
        } else if (wrap && maxWidthPx > 0 && pen + adv > maxWidthPx && lastSpace != SIZE_MAX &&
                   lastSpace >= start) {
            lines_.push_back({start, lastSpace, widthAtSpace});
            start = lastSpace + 1;
            // Moves the part of the word already measured to the start of the new line; in the
            // example, 50 - 40 leaves 10 for the d.
            pen -= penAfterSpace;
            lastSpace = SIZE_MAX;
        }
        pen += adv;
    }
    // Runs even for empty text, so there is at least one line and lines_.size() - 1 cannot wrap
    // around.
    lines_.push_back({start, codepoints_.size(), pen});
}

Vec2 UIText::measure(UISystem& ui, float pixelsPerUnit, float maxWidth) {
    FontAtlas& font = ui.font();
    if (!font.loaded() || pixelsPerUnit <= 0) return {0, 0};
    int px = pixelSizeFor(fontSize, pixelsPerUnit);
    float k = px / std::max(fontSize, 1e-6f);  // pixels per unit actually used
    layout(font, px, maxWidth * k);
    float widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    auto m = font.metrics(px);
    float height = m.ascent + m.descent + (lines_.size() - 1) * m.lineHeight() * lineSpacing;
    return Vec2(widest, height) / k;
}

void UIText::populate(UISystem& ui, const UIGeometry& g, UIDrawList& out) {
    FontAtlas& font = ui.font();
    if (!font.loaded() || text.empty() || fontSize <= 0 || g.pixelsPerUnit <= 0) return;
    const int px = pixelSizeFor(fontSize, g.pixelsPerUnit);
    // Glyph sizes are whole pixels, so k is the scale after rounding: size 15 at 1.5 gives 22.5,
    // rounded to 23, and k is about 1.533. Dividing by k turns font pixels into local units.
    const float k = px / fontSize;
    layout(font, px, g.local.size.x * k);

    const auto m = font.metrics(px);
    const float lineAdvance = m.lineHeight() * lineSpacing / k;
    const float blockHeight = (m.ascent + m.descent) / k + (lines_.size() - 1) * lineAdvance;
    const int a = static_cast<int>(alignment);
    // Reads the alignment as a 3 by 3 grid, row by row from the top left: 5 is column 2, row 1,
    // the middle right.
    const int column = a % 3, row = a / 3;
    const Rect& r = g.local;
    // With y up, a block 40 high centred in a rect from 0 to 100 has its top at 70, leaving 30
    // above and below.
    float top = row == 0   ? r.max().y
                : row == 1 ? r.min.y + (r.size.y + blockHeight) * 0.5f
                           : r.min.y + blockHeight;
    float baseline = top - m.ascent / k;

    // Unturned text snaps each glyph to whole screen pixels: sharp edges.
    const bool upright = g.toScreen[0][1] == 0.0f && g.toScreen[1][0] == 0.0f;
    const float w = static_cast<float>(font.width()), h = static_cast<float>(font.height());
    const Color c = finalColor();
    for (const Line& line : lines_) {
        float x = column == 0   ? r.min.x
                  : column == 1 ? r.min.x + (r.size.x - line.width / k) * 0.5f
                                : r.max().x - line.width / k;
        for (size_t i = line.begin; i < line.end; ++i) {
            uint32_t cp = codepoints_[i];
            if (i > line.begin) x += font.kerning(codepoints_[i - 1], cp, px) / k;
            const FontAtlas::Glyph gl = font.glyph(cp, px);
            // A glyph without pixels adds no quad but still moves the pen.
            if (gl.width > 0 && gl.height > 0) {
                Vec2 lo(x + gl.offset.x / k, baseline + gl.offset.y / k);
                Vec2 size(gl.width / k, gl.height / k);
                UIQuad q;
                if (upright) {
                    // Rounds the corner alone; the size stays exact.
                    Vec2 s0 = glm::round(g.toScreenPoint(lo));
                    Vec2 ss = size * Vec2(g.toScreen[0][0], g.toScreen[1][1]);
                    q.position = {s0, s0 + Vec2(ss.x, 0), s0 + ss, s0 + Vec2(0, ss.y)};
                } else {
                    q.position = {g.toScreenPoint(lo), g.toScreenPoint(lo + Vec2(size.x, 0)),
                                  g.toScreenPoint(lo + size),
                                  g.toScreenPoint(lo + Vec2(0, size.y))};
                }
                float u0 = gl.x / w, u1 = (gl.x + gl.width) / w;
                float vTop = gl.y / h, vBottom = (gl.y + gl.height) / h;
                // Corners start at the lower left while atlas rows run downwards, so the first two
                // take vBottom.
                q.uv = {Vec2(u0, vBottom), Vec2(u1, vBottom), Vec2(u1, vTop), Vec2(u0, vTop)};
                q.color = c;
                q.texture = kUITextureFont;
                out.add(q);
            }
            x += gl.advance / k;
        }
        baseline -= lineAdvance;
    }
}

void UIText::reflect(Reflector& r) {
    reflectGraphic(r);
    r("text", text);
    r("fontSize", fontSize);
    r("alignment", alignment);
    r("wrap", wrap);
    r("lineSpacing", lineSpacing);
}

}  // namespace engine
