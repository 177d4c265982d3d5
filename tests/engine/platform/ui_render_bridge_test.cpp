/*
 * Checks that what the UI lays out reaches the picture: first the conversion of one quad, then
 * whole frames drawn offscreen and read back as pixels. In the drawn tests a World frame lays out
 * the canvases, and the bridge carries their quads and the font atlas to the attached renderer.
 * The bridge and renderer therefore have to be in place before the first frame. UI positions count
 * y from the bottom while the picture's rows start at the top, which decides where each sample is
 * taken.
 */
#include "engine/platform/ui_render_bridge.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(UiRenderBridgeConvert, FlipsYAndScalesToTheOutput) {
    UIQuad q;
    q.position = {Vec2(10, 20), Vec2(110, 20), Vec2(110, 70), Vec2(10, 70)};
    q.uv = {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)};
    q.color = Color(0.5f, 0.25f, 1.0f, 0.75f);
    struct Case {
        Vec2 scale;
        float height;
    };
    for (Case c : {Case{{1, 1}, 1080}, Case{{2, 0.5f}, 540}}) {
        // In the second case the corner (10, 20) becomes (20, 530): 10 × 2, and 540 - 20 × 0.5.
        // The height is in output pixels, so y is scaled before it is flipped.
        const UiCornerQuad out = UiRenderBridge::convert(q, c.scale, c.height, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out.position[i].x, q.position[i].x * c.scale.x);
            EXPECT_FLOAT_EQ(out.position[i].y, c.height - q.position[i].y * c.scale.y);
            EXPECT_EQ(out.uv[i], q.uv[i]);  // both sides say v = 0 is the top row
        }
        EXPECT_EQ(out.color, q.color);
    }
}

// The UI drawn through a real renderer on an offscreen context.
class UiOnScreen : public ::testing::Test {
protected:
    static constexpr int kW = 480, kH = 270;

    void SetUp() override {
        Log::setStderr(false);
        std::string error;
        off = OffscreenRenderer::create(kW, kH, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        bridge = &UiRenderBridge::install(w);
        RenderWorld::of(w).attachRenderer(&off->renderer());
        UISystem::of(w).setScreenSize({kW, kH});
    }
    // The World is declared before the renderer and so outlives it. Detaching here keeps
    // RenderWorld from holding a pointer to a renderer that is gone.
    void TearDown() override { RenderWorld::of(w).attachRenderer(nullptr); }

    GameObject* canvas(const char* name, int sortOrder) {
        GameObject* o = w.createObject(name);
        ensureRectTransform(*o);
        o->addComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // With anchors and pivot at the lower left corner, position and size are plain canvas units
    // measured from the parent's lower left.
    template <class T>
    T* element(GameObject* parent, Vec2 position, Vec2 size) {
        GameObject* o = w.createObject("E", &parent->transform());
        RectTransform& rt = ensureRectTransform(*o);
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setAnchoredPosition(position);
        rt.setSizeDelta(size);
        return o->addComponent<T>();
    }
    Image frame() {
        w.frame(1.0f / 60.0f);
        Image img;
        // readPixels() reports failure as text, and an empty string means success.
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    }
    /// 0 red, 1 green, 2 blue of a pixel packed as 0xRRGGBBAA.
    static uint8_t channel(uint32_t rgba, int i) {
        // Red is the highest byte, so the shift is 24, 16 or 8 for i of 0, 1 or 2.
        return static_cast<uint8_t>(rgba >> (24 - 8 * i));
    }

    World w;
    std::unique_ptr<OffscreenRenderer> off;
    UiRenderBridge* bridge = nullptr;
};

TEST_F(UiOnScreen, ImagesLandWhereTheUiPutThemInCanvasOrder) {
    // The top canvas is made first: its sort order, not creation, puts it on top.
    GameObject* top = canvas("Top", 5);
    GameObject* base = canvas("Base", 0);
    // Canvas units are 1920×1080 across the screen: a quarter of a pixel each here.
    element<UIImage>(base, {0, 0}, {960, 540})->color = Color(1, 0, 0, 1);
    // In pixels red covers x 0 to 240 and blue 120 to 360, both 135 high. So x = 40 is red alone,
    // x = 180 lies in both, and row 20 is above them.
    element<UIImage>(top, {480, 0}, {960, 540})->color = Color(0, 0, 1, 1);
    Image img = frame();
    ASSERT_EQ(img.width(), kW);
    // Rows are top first: the images sit at the bottom of the picture.
    const uint32_t redOnly = img.pixel(40, kH - 20);
    EXPECT_GT(channel(redOnly, 0), 200);
    EXPECT_LT(channel(redOnly, 2), 40);
    const uint32_t overlap = img.pixel(180, kH - 20);
    EXPECT_GT(channel(overlap, 2), 200);
    EXPECT_LT(channel(overlap, 0), 40);
    const uint32_t above = img.pixel(40, 20);  // sky, not UI
    EXPECT_FALSE(channel(above, 0) > 200 && channel(above, 2) < 40);
    // Each image is one quad, and the renderer must have drawn as many as the UI listed.
    EXPECT_EQ(RenderWorld::of(w).stats().uiQuads, UISystem::of(w).drawList().size());
    EXPECT_EQ(UISystem::of(w).drawList().size(), 2u);
}

TEST_F(UiOnScreen, TextUploadsTheFontAtlasWhenItChanges) {
    GameObject* c = canvas("Canvas", 0);
    UIText* t = element<UIText>(c, {0, 0}, {1920, 1080});
    t->text = "HHHH";
    t->fontSize = 400;
    t->alignment = TextAlignment::MiddleCenter;
    Image img = frame();
    FontAtlas& atlas = UISystem::of(w).font();
    ASSERT_TRUE(atlas.loaded());
    // The glyphs are baked and uploaded within the same frame, so the first picture already has
    // its letters.
    EXPECT_EQ(bridge->uploadedFontVersion(), atlas.version());
    // The glyphs' coverage is in the texture's alpha.
    const auto& px = bridge->fontTexture().image().pixels();
    size_t covered = 0;
    // Alpha is the last of four bytes per pixel, so the walk starts at 3.
    for (size_t i = 3; i < px.size(); i += 4) covered += px[i] > 128 ? 1 : 0;
    EXPECT_GT(covered, 1000u);
    // White letters across the middle of the screen.
    int white = 0;
    for (int x = 0; x < kW; ++x) {
        const uint32_t p = img.pixel(x, kH / 2);
        white += channel(p, 0) > 240 && channel(p, 1) > 240 && channel(p, 2) > 240 ? 1 : 0;
    }
    EXPECT_GT(white, 20);

    const uint32_t before = atlas.version();
    frame();  // same text: nothing new to bake or upload
    EXPECT_EQ(atlas.version(), before);
    // None of these letters is in the atlas yet, so it must bake them and take a new version.
    t->text = "xyz";
    frame();
    EXPECT_NE(atlas.version(), before);
    EXPECT_EQ(bridge->uploadedFontVersion(), atlas.version());
}

TEST_F(UiOnScreen, AResizedOutputIsFollowedByTheUi) {
    // Only the renderer is told of the new size. SetUp gave the UI 480×270, and one frame must
    // bring it to 960×270.
    off->renderer().setOffscreenOutput(kW * 2, kH);
    GameObject* c = canvas("Canvas", 0);
    element<UIImage>(c, {0, 0}, {100, 100});
    frame();
    EXPECT_EQ(UISystem::of(w).screenSize(), Vec2(kW * 2, kH));
}

}  // namespace
