/*
 * Checks text from measuring to finished quads: size, wrapping, alignment and how glyphs reach the
 * font atlas. A label is laid out and its glyphs baked when a frame builds the draw list, so
 * quads, line counts and atlas contents are read after w.frame, while measure can be called
 * directly. Later tests compare quad corners with the label's screen rect, both in pixels.
 */
#include "engine/ui/ui_text.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/ui_draw_list.h"
#include "ui_fixture.h"

#include <algorithm>

namespace uitest {
namespace {

class UITextTest : public UIFixture {
protected:
    UIText* label(const char* text, Vec2 size, float fontSize = 40) {
        RectTransform* rt = element("Label", {0.5f, 0.5f}, {0, 0}, size);
        auto* t = rt->gameObject().addComponent<UIText>();
        t->text = text;
        t->fontSize = fontSize;
        return t;
    }
};

TEST_F(UITextTest, MeasuresGrowWithTextAndFontSize) {
    UIText* t = label("Hi", {1000, 100});
    ASSERT_TRUE(ui.font().loaded());
    Vec2 hi = t->measure(ui, 1.0f);
    t->text = "Hello there";
    Vec2 hello = t->measure(ui, 1.0f);
    EXPECT_GT(hi.x, 10.0f);
    // Eleven characters against two; the factor of 2 leaves room for narrow letters.
    EXPECT_GT(hello.x, hi.x * 2);
    EXPECT_NEAR(hello.y, hi.y, 1e-3f);  // one line each
    t->fontSize = 80;
    Vec2 big = t->measure(ui, 1.0f);
    EXPECT_NEAR(big.x / hello.x, 2.0f, 0.1f);
    // In canvas units the size is the same whatever the screen's pixels per unit.
    t->fontSize = 40;
    // Here size 40 comes to 40 × 1.118 = 44.72 pixels, but the result is in canvas units again, so
    // it may differ from the first width by 3% at most.
    EXPECT_NEAR(t->measure(ui, 1.118f).x, hello.x, hello.x * 0.03f);
}

TEST_F(UITextTest, DrawingBakesGlyphsIntoTheAtlasOneQuadPerVisibleGlyph) {
    label("A B", {1000, 100});
    // Read before the first frame, because drawing is what bakes the glyphs and changes the
    // version.
    uint32_t before = ui.font().version();
    w.frame(kDt);
    const auto& quads = ui.drawList().quads();
    ASSERT_EQ(quads.size(), 2u);  // the space has no bitmap
    EXPECT_EQ(quads[0].texture, kUITextureFont);
    EXPECT_NE(ui.font().version(), before);
    const auto& px = ui.font().pixels();
    // Counts well covered texels, so an atlas that changed its version but holds no glyph shapes
    // would fail.
    EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v > 128; }), 50);
    EXPECT_LT(quads[0].position[0].x, quads[1].position[0].x);
}

TEST_F(UITextTest, GlyphsAreBakedAtTheirOnScreenSizeSoTheyStayCrisp) {
    for (Vec2 screen : {Vec2(1920, 1080), Vec2(2400, 1080), Vec2(960, 540)}) {
        UISystem& u = ui;
        u.setScreenSize(screen);
        label("W", {400, 100});
        w.frame(kDt);
        // Each round adds one more label without removing the last, so the newest W is the final
        // quad in the list.
        const UIQuad& q = u.drawList().quads().back();
        // One atlas texel per screen pixel: the quad is as big as its bitmap.
        float wPx = q.position[1].x - q.position[0].x;
        // The uv range is a fraction of the atlas, so times the atlas width it gives texels. A
        // glyph baked at one fixed size and then scaled would pass on one screen and fail on
        // another, such as 960 × 540.
        float wTex = (q.uv[1].x - q.uv[0].x) * u.font().width();
        EXPECT_NEAR(wPx, wTex, 0.6f) << screen.x;
        // And it lands on whole pixels.
        EXPECT_FLOAT_EQ(q.position[0].x, std::round(q.position[0].x));
        EXPECT_FLOAT_EQ(q.position[0].y, std::round(q.position[0].y));
    }
}

TEST_F(UITextTest, LongTextWrapsInsideItsRect) {
    UIText* t = label("the quick brown fox jumps over the lazy dog", {300, 400}, 40);
    w.frame(kDt);
    EXPECT_GT(t->lineCount(), 1);
    Rect r = t->rectTransform().screenRect();
    for (const UIQuad& q : ui.drawList().quads()) {
        // Corner 0 is a quad's lower left and corner 1 its lower right, so these bound it on both
        // sides, with one pixel of slack.
        EXPECT_GE(q.position[0].x, r.min.x - 1);
        EXPECT_LE(q.position[1].x, r.max().x + 1);
    }
    // Without wrapping the text stays on one line even where it is wider than the 300 unit rect.
    // The count changes only after another layout, hence the frame.
    t->wrap = false;
    w.frame(kDt);
    EXPECT_EQ(t->lineCount(), 1);
}

TEST_F(UITextTest, AlignmentPlacesTheTextInTheRect) {
    UIText* t = label("Score", {600, 200});
    Rect r = t->rectTransform().screenRect();
    struct Case {
        TextAlignment a;
        int column, row;  // 0 left/top, 1 centre, 2 right/bottom
    };
    for (Case c : {Case{TextAlignment::UpperLeft, 0, 0}, Case{TextAlignment::MiddleCenter, 1, 1},
                   Case{TextAlignment::LowerRight, 2, 2}}) {
        t->alignment = c.a;
        w.frame(kDt);
        const auto& qs = ui.drawList().quads();
        ASSERT_FALSE(qs.empty());
        // The text is a single line with quads in reading order, so the first and last give its
        // horizontal extent. Heights differ from letter to letter, so top and bottom need the loop
        // over the quads.
        float left = qs.front().position[0].x, right = qs.back().position[1].x;
        float bottom = qs.front().position[0].y, top = qs.front().position[2].y;
        for (const UIQuad& q : qs) {
            bottom = std::min(bottom, q.position[0].y);
            top = std::max(top, q.position[2].y);
        }
        float midX = (left + right) / 2, midY = (bottom + top) / 2;
        if (c.column == 0) {
            EXPECT_NEAR(left, r.min.x, 6);
        }
        if (c.column == 1) {
            EXPECT_NEAR(midX, r.centre().x, 6);
        }
        if (c.column == 2) {
            EXPECT_NEAR(right, r.max().x, 6);
        }
        // Rows get 12 pixels where columns get 6, because the letters do not fill the full line
        // height. The rect is 200 units high, so top, middle and bottom still cannot be mistaken
        // for each other.
        if (c.row == 0) {
            EXPECT_NEAR(top, r.max().y, 12);
        }
        if (c.row == 1) {
            EXPECT_NEAR(midY, r.centre().y, 12);
        }
        if (c.row == 2) {
            EXPECT_NEAR(bottom, r.min.y, 12);
        }
    }
}

TEST(FontAtlasFile, AMissingFontIsAnErrorNotACrash) {
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.loadFile("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // A glyph asked of an atlas with no font must come back empty, with width 0, so callers can go
    // on after a failed load.
    EXPECT_EQ(atlas.glyph('A', 20).width, 0);
}

}  // namespace
}  // namespace uitest
