// Laying out the UI every frame must not touch the heap once it is built:
// the counting allocator linked into this test binary sees every operator new.

#include "ui_fixture.h"

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

#include "support/alloc_counter.h"

namespace uitest {

class UISystemAlloc : public UIFixture {};

TEST_F(UISystemAlloc, CollectingGraphicsAllocatesNothingOnceRunning) {
    // Three root canvases out of sort order, as a level has (panel, touch
    // buttons, HUD), each with graphics in a small tree.
    canvas->sortOrder = 2;
    Transform* parents[3] = {&canvasObject->transform(), nullptr, nullptr};
    for (int k = 1; k < 3; ++k) {
        GameObject* o = w.createObject("Canvas" + std::to_string(k));
        o->addComponent<RectTransform>();
        o->addComponent<Canvas>()->sortOrder = 3 - 2 * k;
        parents[k] = &o->transform();
    }
    for (int i = 0; i < 60; ++i) {
        RectTransform* rt =
            element("Image", {0.5f, 0.5f}, {i * 10.0f, 0}, {20, 20}, parents[i % 3]);
        rt->gameObject().addComponent<UIImage>();
        if (i % 4 == 0) rt->gameObject().addComponent<UIText>()->text = "42";
    }
    ui.collectGraphics();
    ui.collectGraphics();
    long long before = bench::allocations();
    for (int frame = 0; frame < 10; ++frame) ui.collectGraphics();
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_EQ(ui.graphics().size(), 75u);
}

TEST_F(UISystemAlloc, TextGrowingThroughNewSizesBakesAndLaysOutWithoutTheHeap) {
    // A floating hint as the car comes nearer: a label first shown mid-run,
    // its size changing so every few frames its glyphs are baked afresh.
    RectTransform* rt = element("Hint", {0.5f, 0.5f}, {0, 0}, {900, 300});
    auto* text = rt->gameObject().addComponent<UIText>();
    text->text = "Brake before the bends\nL lights \u2022 Z / X signals";
    text->fontSize = 0;  // not shown yet
    ASSERT_TRUE(ui.font().loaded());
    ui.buildDrawList();
    ui.buildDrawList();
    const size_t glyphsBefore = ui.font().glyphCount();

    long long before = bench::allocations();
    for (int frame = 0; frame < 120; ++frame) {
        text->fontSize = 12.0f + frame * 0.3f;  // a new pixel size every third frame
        ui.buildDrawList();
    }
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_GT(ui.font().glyphCount(), glyphsBefore + 30 * 20);  // it really baked them
    EXPECT_GT(ui.drawList().quads().size(), 30u);
}

}  // namespace uitest
