/*
 * Checks how canvas scale, anchors, margins, pivots and turns combine into rectangles on the
 * screen. The tests set a screen size, build elements with the fixture's helper and compare their
 * pixel rectangles with figures worked out from the scale. Layout is read straight after a change,
 * without running a frame.
 */
#include "ui_fixture.h"

#include <cmath>

namespace uitest {
namespace {

using CanvasLayout = UIFixture;

// The scale is 1 at 1920 × 1080. At 2400 × 1080 the width ratio is 1.25 and the height ratio 1:
// match 0 takes the first, match 1 the second, and 0.5 their geometric mean, about 1.118.
TEST_F(CanvasLayout, ScaleFollowsTheScreenBlendingWidthAndHeight) {
    struct Case {
        Vec2 screen;
        float match, scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},  {{2400, 1080}, 0.5f, std::sqrt(1.25f)},  // 2^(0.5 · log2 1.25)
        {{2400, 1080}, 0.0f, 1.25f}, {{2400, 1080}, 1.0f, 1.0f},
        {{960, 540}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        ui.setScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        Vec2 size = canvas->canvasSize();
        EXPECT_NEAR(size.x * c.scale, c.screen.x, 1e-2f);
        EXPECT_NEAR(size.y * c.scale, c.screen.y, 1e-2f);
    }
}

TEST_F(CanvasLayout, CornerAnchoredElementKeepsItsMarginOnEveryScreen) {
    // Top-right corner, 20 units in, 200 × 100.
    RectTransform* e = element("Corner", {1, 1}, {-20, -20}, {200, 100}, nullptr, {1, 1});
    ui.setScreenSize({1920, 1080});
    // With y running up, the lower-left corner is 1920 - 20 - 200 = 1700 and 1080 - 20 - 100 =
    // 960.
    expectRect(e->screenRect(), {1700, 960}, {200, 100});

    ui.setScreenSize({2400, 1080});
    float s = std::sqrt(1.25f);
    expectRect(e->screenRect(), {2400 - 220 * s, 1080 - 120 * s}, {200 * s, 100 * s});
}

TEST_F(CanvasLayout, StretchedAnchorsFollowTheParentAndNestedElementsTheirParent) {
    ui.setScreenSize({2400, 1080});
    float s = std::sqrt(1.25f);
    Vec2 canvasUnits = canvas->canvasSize();
    // A bar along the bottom: full width less 40 units, 10% high.
    RectTransform* bar = element("Bar", {0, 0}, {0, 0}, {-40, 0});
    bar->setAnchors({0, 0}, {1, 0.1f});
    // The 40 units are split evenly between both ends, hence 20 * s on the left. The height comes
    // from the anchors: a tenth of 1080 is 108 pixels.
    expectRect(bar->screenRect(), {20 * s, 0}, {(canvasUnits.x - 40) * s, 108}, 1e-2f);
    // A 50 × 50 child in its right half, 10 units above the bar's centre line.
    RectTransform* child = element("Child", {0.75f, 0.5f}, {0, 10}, {50, 50}, bar);
    Rect br = bar->screenRect();
    Vec2 centre(br.min.x + 0.75f * br.size.x, br.min.y + 0.5f * br.size.y + 10 * s);
    expectRect(child->screenRect(), centre - Vec2(25 * s), Vec2(50 * s), 1e-2f);
    EXPECT_EQ(child->canvas(), canvas);
}

TEST_F(CanvasLayout, TurnedElementTurnsAboutItsPivot) {
    RectTransform* needle = element("Needle", {0.5f, 0.5f}, {0, 0}, {200, 20}, nullptr, {0, 0.5f});
    needle->setLocalEulerAngles({0, 0, 90});
    auto c = needle->screenCorners();
    // Pointing up from the centre of the screen, 20 wide.
    Rect r = needle->screenRect();
    // The pivot is the middle of the left end, so a quarter turn lifts the 200 length upwards and
    // spreads the 20 width to 950..970.
    expectRect(r, {950, 540}, {20, 200}, 1e-2f);
    EXPECT_TRUE(needle->containsScreenPoint({960, 700}));
    EXPECT_FALSE(needle->containsScreenPoint({1100, 545}));  // where it was before turning
    EXPECT_NEAR(c[0].x, 970, 1e-2f);                         // lower-left went right
}

TEST_F(CanvasLayout, ElementsOutsideACanvasHaveNoCanvas) {
    GameObject* loose = w.createObject("Loose");
    auto* rt = loose->addComponent<RectTransform>();
    EXPECT_EQ(rt->canvas(), nullptr);
    std::string why;
    Vec2 centre;
    // The lookup must fail with a reason, even though an object of that name exists.
    EXPECT_FALSE(ui.elementCentre(w, "Loose", centre, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace uitest
