/*
 * Draws a recorded run into an image held in memory and saves it as a PNG. All curves share one
 * time axis, but speed, engine speed and gear each have their own vertical scale, so `py` takes
 * the top of the scale with every value. Everything after the white fill goes through `line` and
 * `text`, which drop pixels outside the image. Later drawing covers earlier drawing, hence the
 * order of grid, axes, labels and then curves.
 */
#include "plot.h"

#include "engine/render/image.h"
#include "engine/ui/font_atlas.h"

#include <algorithm>
#include <cmath>

namespace dyno {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kMargin = 60;
constexpr int kTextSize = 16;  // px

struct Colour {
    uint8_t r, g, b;
};

void line(engine::Image& img, float x0, float y0, float x1, float y1, Colour c, int thick) {
    // One step more than the longer side, so neighbouring stamps are less than a pixel apart and
    // leave no gaps. The extra step also keeps `n` above zero when both ends coincide.
    const int n = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        const int x = int(std::lround(x0 + (x1 - x0) * t));
        const int y = int(std::lround(y0 + (y1 - y0) * t));
        // Integer halves: a `thick` of 1 stamps a single pixel, while 2 and 3 both stamp a 3 by 3
        // square.
        for (int dx = -thick / 2; dx <= thick / 2; ++dx)
            for (int dy = -thick / 2; dy <= thick / 2; ++dy)
                if (x + dx >= 0 && x + dx < img.width() && y + dy >= 0 && y + dy < img.height())
                    img.setPixel(x + dx, y + dy, c.r, c.g, c.b);
    }
}

/// Text with its baseline at y, starting at x (or ending there when
/// `alignRight`); nothing when the font did not load.
void text(engine::Image& img, engine::FontAtlas& font, float x, float y, const std::string& s,
          Colour c, bool alignRight = false) {
    if (!font.loaded()) return;
    if (alignRight) {
        float w = 0;
        // The cast keeps bytes above 127 from turning negative where `char` is signed.
        for (char ch : s) w += font.glyph(uint8_t(ch), kTextSize).advance;
        x -= w;
    }
    for (char ch : s) {
        const engine::FontAtlas::Glyph& g = font.glyph(uint8_t(ch), kTextSize);
        const int left = int(std::lround(x + g.offset.x));
        // Image rows grow downwards while `offset.y` counts up from the baseline to the glyph's
        // bottom: y 100, offset -3 and height 12 give top row 91.
        const int top = int(std::lround(y - g.offset.y - g.height));
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i) {
                const int px = left + i, py = top + j;
                if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
                const float a = font.pixels()[size_t(g.y + j) * font.width() + g.x + i] / 255.0f;
                if (a <= 0) continue;
                const uint32_t old = img.pixel(px, py);
                // Blends one channel towards the text colour by the glyph's coverage: from 255 to
                // 30 at 0.5 gives 143.
                auto mixc = [&](uint8_t to, int shift) {
                    const float from = float((old >> shift) & 0xffu);
                    return uint8_t(std::lround(from + (to - from) * a));
                };
                img.setPixel(px, py, mixc(c.r, 24), mixc(c.g, 16), mixc(c.b, 8));
            }
        x += g.advance;
    }
}

}  // namespace

std::string writeRunPlot(const std::vector<RunSample>& run, const std::string& title, float maxRpm,
                         int gears, const std::string& fontFile, const std::string& path) {
    if (run.empty()) return "no run to plot";
    engine::FontAtlas font;
    std::string fontError;
    font.loadFile(fontFile, fontError);  // unlabelled without it
    engine::Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) img.setPixel(x, y, 255, 255, 255);
    // Takes the last sample as the latest, so samples must be in time order; 43.2 s gives an axis
    // of 50 s.
    const float tMax = std::ceil(run.back().time_s / 10.0f) * 10.0f;
    float vMax = 0;
    for (const RunSample& s : run) vMax = std::max(vMax, s.speed_kmh);
    vMax = std::ceil(vMax / 50.0f) * 50.0f;
    const float rpmMax = std::ceil(maxRpm / 1000.0f) * 1000.0f;
    const float w = kWidth - 2 * kMargin, h = kHeight - 2 * kMargin;
    auto px = [&](float t) { return kMargin + t / tMax * w; };
    // Zero lands on row 540 and `top` on row 60, so `py(0, 1)` and `py(1, 1)` are the plot's
    // bottom and top edges on any scale.
    auto py = [&](float v, float top) { return kHeight - kMargin - v / top * h; };
    const Colour grid{225, 225, 225}, rpmGrid{245, 215, 215}, axis{60, 60, 60};
    for (float t = 0; t <= tMax; t += 10) line(img, px(t), py(0, 1), px(t), py(1, 1), grid, 1);
    for (float v = 0; v <= vMax; v += 50)
        line(img, px(0), py(v, vMax), px(tMax), py(v, vMax), grid, 1);
    // The strict comparison leaves out the top mark: a `maxRpm` of 7200 scales to 8000 and gets
    // marks from 1000 to 7000.
    for (float r = 1000; r < rpmMax; r += 1000)
        line(img, px(tMax) - 12, py(r, rpmMax), px(tMax), py(r, rpmMax), rpmGrid, 3);
    line(img, px(0), py(0, 1), px(tMax), py(0, 1), axis, 2);
    line(img, px(0), py(0, 1), px(0), py(1, 1), axis, 2);
    const Colour speed{30, 90, 220}, rpm{220, 50, 40}, gear{40, 160, 60}, ink{40, 40, 40};
    for (float t = 0; t <= tMax; t += 10)
        text(img, font, px(t) - 8, py(0, 1) + 20, std::to_string(int(t)) + " s", ink);
    for (float v = 50; v <= vMax; v += 50)
        text(img, font, px(0) - 6, py(v, vMax) + 5, std::to_string(int(v)), speed, true);
    for (float r = 1000; r < rpmMax; r += 1000)
        text(img, font, px(tMax) + 4, py(r, rpmMax) + 5, std::to_string(int(r)), rpm);
    text(img, font, px(0) + 10, kMargin - 24, title, ink);
    text(img, font, px(0) + 10, kMargin - 6, "speed km/h", speed);
    text(img, font, px(0) + 110, kMargin - 6, "engine rpm", rpm);
    text(img, font, px(0) + 210, kMargin - 6, "gear", gear);
    // One step above the highest gear keeps its line below the top edge: with 6 gears the scale
    // ends at 7.
    const float gearTop = float(std::max(gears, 1) + 1);
    for (size_t i = 1; i < run.size(); ++i) {
        const RunSample& a = run[i - 1];
        const RunSample& b = run[i];
        // The first segment is labelled even without a change, so the starting gear has a number
        // too.
        if (b.gear != a.gear || i == 1)
            text(img, font, px(b.time_s) + 3, py(float(b.gear), gearTop) - 4,
                 std::to_string(b.gear), gear);
        line(img, px(a.time_s), py(float(a.gear), gearTop), px(b.time_s),
             py(float(b.gear), gearTop), gear, 3);
        line(img, px(a.time_s), py(a.rpm, rpmMax), px(b.time_s), py(b.rpm, rpmMax), rpm, 1);
        line(img, px(a.time_s), py(a.speed_kmh, vMax), px(b.time_s), py(b.speed_kmh, vMax), speed,
             3);
    }
    return img.savePng(path);
}

}  // namespace dyno
