/*
 * Checks how a partly filled image is cut into pieces and how images reach the draw list. The
 * first tests call fillPieces directly and compare the corners, uvs and areas of the returned
 * pieces. The later ones go through the UI fixture, where components are set up, a frame is run
 * and the resulting quads, graphics order or hits are read; the progress bar test needs no frame,
 * as setting the value acts at once.
 */
#include "engine/ui/image_fill.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "ui_fixture.h"

#include <cmath>
#include <limits>

namespace uitest {
namespace {

// Borrows the quad's own area calculation by giving it the piece's corners, so slanted radial
// pieces are measured the same way as upright ones.
float pieceArea(const FillPiece& p) {
    UIQuad q;
    q.position = p.position;
    return q.area();
}

const Rect kRect{{100, 50}, {200, 80}};
const Rect kUv{{0, 0}, {1, 1}};

// Half of the 200 × 80 rectangle is kept on the side named by the origin: from the right it starts
// at x = 100 + 100 = 200, from the top at y = 50 + 40 = 90. Corner 0 is the lower left and corner
// 2 the upper right. Vertical cuts leave u at its full range.
TEST(ImageFill, HorizontalAndVerticalCutTheRectAndItsUvs) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        Vec2 min, size;
        float u0, u1;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, {100, 50}, {100, 80}, 0.0f, 0.5f},
        {FillMethod::Horizontal, FillOrigin::Right, {200, 50}, {100, 80}, 0.5f, 1.0f},
        {FillMethod::Vertical, FillOrigin::Bottom, {100, 50}, {200, 40}, 0.0f, 1.0f},
        {FillMethod::Vertical, FillOrigin::Top, {100, 90}, {200, 40}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        std::array<FillPiece, 4> out;
        ASSERT_EQ(fillPieces(kRect, kUv, c.method, c.origin, true, 0.5f, out), 1);
        Vec2 lo = out[0].position[0], hi = out[0].position[2];
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi - lo, c.size);
        EXPECT_FLOAT_EQ(out[0].uv[0].x, c.u0);
        EXPECT_FLOAT_EQ(out[0].uv[2].x, c.u1);
    }
    // Vertical from the bottom shows the texture's lower half: v runs down.
    std::array<FillPiece, 4> out;
    fillPieces(kRect, kUv, FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0].uv[0].y, 1.0f);
    EXPECT_FLOAT_EQ(out[0].uv[2].y, 0.5f);
}

// One piece comes out per quarter begun: 3/8 gives 2 and 8/8 gives 4. The area is exact at eighths
// because a cut there halves a 100 × 40 quarter; a true 45-degree ray would not do so in this
// oblong rectangle.
TEST(ImageFill, RadialAreaFollowsTheAmountAtEveryEighth) {
    for (FillOrigin origin :
         {FillOrigin::Bottom, FillOrigin::Right, FillOrigin::Top, FillOrigin::Left})
        for (bool clockwise : {true, false})
            for (int eighth = 1; eighth <= 8; ++eighth) {
                std::array<FillPiece, 4> out;
                float amount = eighth / 8.0f;
                int n =
                    fillPieces(kRect, kUv, FillMethod::Radial360, origin, clockwise, amount, out);
                EXPECT_EQ(n, (eighth + 1) / 2);
                float area = 0;
                for (int i = 0; i < n; ++i) area += pieceArea(out[i]);
                EXPECT_NEAR(area, amount * 200 * 80, 1e-2f) << eighth;
            }
}

TEST(ImageFill, RadialGrowsSteadilyAndSweepsTheChosenWay) {
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
        std::array<FillPiece, 4> out;
        int n = fillPieces(kRect, kUv, FillMethod::Radial360, FillOrigin::Bottom, true, i / 100.0f,
                           out);
        float area = 0;
        for (int k = 0; k < n; ++k) area += pieceArea(out[k]);
        // Strictly greater, starting from zero, so even one percent must show something and no
        // step may stall where one quarter passes into the next.
        EXPECT_GT(area, last);
        last = area;
    }
    // A quarter clockwise from the bottom covers the lower-left quarter.
    std::array<FillPiece, 4> out;
    fillPieces(kRect, kUv, FillMethod::Radial360, FillOrigin::Bottom, true, 0.25f, out);
    // The centre is (200, 90). Corners are tested one by one, since an area check alone would
    // accept the wrong quarter.
    for (const Vec2& p : out[0].position) {
        EXPECT_LE(p.x, 200.0f + 1e-3f);
        EXPECT_LE(p.y, 90.0f + 1e-3f);
    }
}

TEST(ImageFill, NothingToShowGivesNoPieces) {
    std::array<FillPiece, 4> out;
    EXPECT_EQ(fillPieces(kRect, kUv, FillMethod::Radial360, FillOrigin::Top, true, 0.0f, out), 0);
    EXPECT_EQ(fillPieces(kRect, kUv, FillMethod::Horizontal, FillOrigin::Left, true,
                         std::numeric_limits<float>::quiet_NaN(), out),
              0);
    // Without a fill method the amount is ignored, so zero still gives the whole image as one
    // piece.
    EXPECT_EQ(fillPieces(kRect, kUv, FillMethod::None, FillOrigin::Top, true, 0.0f, out), 1);
}

using ImageDraw = UIFixture;

TEST_F(ImageDraw, FilledImageDrawsHalfItsWidthWithItsTextureAndColour) {
    RectTransform* rt = element("Bar", {0.5f, 0.5f}, {0, 0}, {400, 40});
    auto* img = rt->gameObject().addComponent<UIImage>();
    img->sprite = "ui/bar";
    img->color = Color(1, 0, 0, 1);
    img->fillMethod = FillMethod::Horizontal;
    img->setFillAmount(0.5f);
    // The draw list is read after a frame, so changes to components or screen size are followed by
    // one before the quads are checked.
    w.frame(kDt);
    const auto& quads = ui.drawList().quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].area(), 200 * 40, 1e-2f);
    EXPECT_EQ(ui.drawList().textureName(quads[0].texture), "ui/bar");
    EXPECT_EQ(quads[0].color, Color(1, 0, 0, 1));

    // Drawn at the phone's size, the quad scales with the canvas.
    ui.setScreenSize({2400, 1080});
    w.frame(kDt);
    // Both sides grow by the square root of 1.25, so the area grows by 1.25, from 8000 to 10000.
    EXPECT_NEAR(ui.drawList().quads()[0].area(), 200 * 40 * 1.25f, 1e-1f);
}

TEST_F(ImageDraw, ProgressBarDrivesTheFillAndClampsBadValues) {
    RectTransform* rt = element("Loading", {0.5f, 0.5f}, {0, 0}, {400, 40});
    auto* img = rt->gameObject().addComponent<UIImage>();
    img->fillMethod = FillMethod::Horizontal;
    auto* bar = rt->gameObject().addComponent<UIProgressBar>();
    bar->fillImage = img;
    float reported = -1;
    bar->onValueChanged.subscribe([&](float v) { reported = v; });
    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.3f, 0.3f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        // Moves away from the previous result first. The last two cases both end at 0, and without
        // this step a value left over from -2 could pass for the answer to NaN.
        bar->setValue(0.5f);
        bar->setValue(c.in);
        EXPECT_FLOAT_EQ(bar->value(), c.out);
        EXPECT_FLOAT_EQ(img->fillAmount, c.out);
        EXPECT_FLOAT_EQ(reported, c.out);
    }
}

// Draw order is parent before child within a canvas, and lower sort order before higher between
// canvases. Raycasts return the reverse, topmost first.
TEST_F(ImageDraw, ChildrenDrawAfterParentsAndCanvasesBySortOrder) {
    RectTransform* back = element("Back", {0.5f, 0.5f}, {0, 0}, {300, 300});
    auto* backImg = back->gameObject().addComponent<UIImage>();
    RectTransform* front = element("Front", {0.5f, 0.5f}, {0, 0}, {100, 100}, back);
    auto* frontImg = front->gameObject().addComponent<UIImage>();
    GameObject* overlay = w.createObject("Overlay");
    overlay->addComponent<RectTransform>();
    overlay->addComponent<Canvas>()->sortOrder = 5;
    RectTransform* top = element("Top", {0, 0}, {0, 0}, {10, 10}, &overlay->transform());
    auto* topImg = top->gameObject().addComponent<UIImage>();
    // Set after the overlay was given 5, so the order must follow the numbers at the time of the
    // frame.
    canvas->sortOrder = 1;
    w.frame(kDt);
    ASSERT_EQ(ui.graphics().size(), 3u);
    EXPECT_EQ(ui.graphics()[0], backImg);
    EXPECT_EQ(ui.graphics()[1], frontImg);
    EXPECT_EQ(ui.graphics()[2], topImg);

    std::vector<UIGraphic*> hits;
    ui.raycastAll({960, 540}, hits);
    // The overlay's 10 × 10 image sits in the screen's corner, away from the centre point, so just
    // the two nested images are hit.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], frontImg);  // topmost first
    EXPECT_EQ(hits[1], backImg);

    front->gameObject().setActive(false);
    w.frame(kDt);
    // Hiding the child removes its quad and leaves those of its parent and the overlay.
    EXPECT_EQ(ui.drawList().size(), 2u);
}

}  // namespace
}  // namespace uitest
