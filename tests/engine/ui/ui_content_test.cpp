/*
 * Loads UI scenes from JSON text into a fresh World and checks that the objects, rects and
 * component fields match. Component types are registered before a load, because the scene names
 * them by string. The tests cover a hidden subtree, a full load followed by a save, and a bad
 * value that has to be reported with its place.
 */
#include "engine/core/content.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_text.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// The image's fillAmount is 0.25 while the bar that drives it has value 0.75, so the test can tell
// whether the bar really wrote to the image. Gauge is the first child and UIImage its first
// component; the save checks index them by that order. Its anchor and pivot are the bottom-right
// corner, so on a 1920 wide screen the right edge is 1920 - 10 = 1910 and the left edge 1910 - 300
// = 1610.
const char* kScene = R"({
  "name": "Hud",
  "objects": [
    { "name": "HudCanvas", "rect": {},
      "components": [ { "type": "Canvas", "sortOrder": 3, "matchWidthOrHeight": 1 } ],
      "children": [
        { "name": "Gauge",
          "rect": { "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                    "anchoredPosition": [-10, 10], "sizeDelta": [300, 300] },
          "components": [
            { "type": "UIImage", "color": [0, 1, 0, 1], "fillMethod": "Radial360",
              "fillAmount": 0.25, "fillOrigin": "Bottom", "fillClockwise": false },
            { "type": "UIProgressBar", "fillImage": "HudCanvas/Gauge", "value": 0.75 } ] },
        { "name": "Speed", "rect": { "sizeDelta": [400, 80] },
          "components": [ { "type": "UIText", "text": "120 km/h", "fontSize": 48,
                            "alignment": "MiddleRight" } ] },
        { "name": "Pause", "rect": {},
          "components": [ { "type": "UIImage" },
                          { "type": "UIButton", "interactable": false } ] }
      ] }
  ]
})";

// A panel hidden at load with laid-out children: each child's rect takes the
// place of its plain transform while the panel is off, and nothing of the
// plain one may stay behind in the world (the loader used to leave it queued
// for creation, freed).
TEST(UIContent, RectsUnderAHiddenPanelReplaceTheirTransformsCleanly) {
    Log::setStderr(false);
    registerUiComponents();
    World w;
    std::string error;
    // Only Shop is marked inactive. Buy and Price have rects on two nested levels, so a replaced
    // transform has to hand over both its parent link and its children.
    const char* scene = R"({"objects": [
      {"name": "Shop", "active": false, "children": [
        {"name": "Buy", "rect": {"sizeDelta": [300, 80]},
         "components": [{"type": "UIText", "text": "BUY"}],
         "children": [{"name": "Price", "rect": {}, "components": [{"type": "UIText", "text": "5500"}]}]},
        {"name": "Close", "rect": {}}]}]})";
    ASSERT_TRUE(content::loadSceneJson(w, Json::parse(scene), "shop.scene.json", error)) << error;
    ASSERT_FALSE(w.objects().empty());
    GameObject* shop = w.objects().front();
    ASSERT_EQ(shop->name(), "Shop");
    Transform* buyAt = shop->transform().find("Buy");
    Transform* priceAt = shop->transform().find("Buy/Price");
    ASSERT_TRUE(buyAt && priceAt && shop->transform().find("Close"));
    GameObject* buy = &buyAt->gameObject();
    GameObject* price = &priceAt->gameObject();
    // The cast succeeds only if the rect really took the plain transform's place. The two parent
    // checks that follow cover the link up to Shop and the link down to Price.
    auto* rect = dynamic_cast<RectTransform*>(&buy->transform());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->parent(), &shop->transform());
    EXPECT_EQ(price->transform().parent(), rect);
    // Buy is not switched off itself; it is inactive through its parent, so turning Shop on is
    // enough to bring the subtree to life.
    EXPECT_FALSE(buy->activeInHierarchy());
    shop->setActive(true);
    // The first frame after activation runs the once hidden components; their loaded texts must
    // come through it unchanged.
    w.frame(kDt);
    EXPECT_TRUE(price->activeInHierarchy());
    EXPECT_EQ(buy->getComponent<UIText>()->text, "BUY");
    EXPECT_EQ(price->getComponent<UIText>()->text, "5500");
}

TEST(UIContent, UiComponentsLoadFromASceneFileWithTheirFields) {
    Log::setStderr(false);
    registerUiComponents();
    World w;
    std::string error;
    ASSERT_TRUE(content::loadSceneJson(w, Json::parse(kScene), "hud.scene.json", error)) << error;

    // The path starts at the root object's name, the same form the scene uses for fillImage.
    GameObject* gauge = w.find("HudCanvas/Gauge");
    ASSERT_TRUE(gauge);
    auto* rt = dynamic_cast<RectTransform*>(&gauge->transform());
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->anchoredPosition(), Vec2(-10, 10));
    auto* img = gauge->getComponent<UIImage>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
    EXPECT_FALSE(img->fillClockwise);
    EXPECT_EQ(img->color, Color(0, 1, 0, 1));
    auto* bar = gauge->getComponent<UIProgressBar>();
    ASSERT_TRUE(bar);
    // Read before any frame has run, so this is the value as loaded and not a result of the bar's
    // update.
    EXPECT_FLOAT_EQ(bar->value(), 0.75f);

    w.frame(kDt);  // the bar applies its value at its first frame
    EXPECT_FLOAT_EQ(img->fillAmount, 0.75f);
    Canvas* canvas = w.find("HudCanvas")->getComponent<Canvas>();
    EXPECT_EQ(canvas->sortOrder, 3);
    // Bottom-right corner of a 1920 × 1080 screen.
    expectRect(rt->screenRect(), {1920 - 310, 10}, {300, 300});

    auto* text = w.find("HudCanvas/Speed")->getComponent<UIText>();
    EXPECT_EQ(text->text, "120 km/h");
    EXPECT_EQ(text->alignment, TextAlignment::MiddleRight);
    EXPECT_FALSE(w.find("HudCanvas/Pause")->getComponent<UIButton>()->interactable);
    EXPECT_GT(UISystem::of(w).drawList().size(), 3u);

    // Saving writes the same fields back.
    Json saved = content::save(*w.find("HudCanvas"));
    // Compared as parsed JSON, so spacing in the saved text does not matter.
    EXPECT_EQ(saved["children"][0]["rect"]["anchoredPosition"], Json::parse("[-10, 10]"));
    EXPECT_EQ(saved["children"][0]["components"][0]["fillMethod"], "Radial360");
}

TEST(UIContent, BadFieldValuesFailWithTheirPlace) {
    Log::setStderr(false);
    registerUiComponents();
    World w;
    std::string error;
    // Diagonal is not a known fill method. The load must return false, and the error must hold the
    // path of the field: first object, first component, fillMethod.
    const char* bad = R"({"objects": [{"name": "C", "rect": {},
        "components": [{"type": "UIImage", "fillMethod": "Diagonal"}]}]})";
    EXPECT_FALSE(content::loadSceneJson(w, Json::parse(bad), "bad.scene.json", error));
    EXPECT_NE(error.find("/objects/0/components/0/fillMethod"), std::string::npos) << error;
}

}  // namespace
}  // namespace uitest
