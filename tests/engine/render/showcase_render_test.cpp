// One frame of the showcase scene drawn offscreen through the render world:
// the picture is a real one (many colours, sky at the top, ground below)
// and the frame stays inside its draw-call budget. The scene's car drivers
// belong to the game, so they are left out here; the cars stand at their
// authored places.

#include "engine/core/content.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

Json showcaseWithoutDrivers() {
    Json scene;
    std::string error;
    EXPECT_TRUE(content::readJsonFile(
        std::filesystem::path(VANDREL_CONTENT_DIR) / "scenes/showcase.scene.json", scene, error))
        << error;
    Json& objects = scene["objects"];
    for (size_t i = objects.size(); i-- > 0;) {
        const Json& o = objects[i];
        if (o.contains("components") && !o["components"].empty() &&
            o["components"][0].value("type", "") == "ShowcaseDriver")
            objects.erase(i);
    }
    return scene;
}

TEST(ShowcaseRender, OneFrameIsAFinishedPictureWithinTheDrawBudget) {
    registerRenderComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    World world;
    std::string error;
    ASSERT_TRUE(content::loadSceneJson(world, showcaseWithoutDrivers(), "showcase", error))
        << error;

    RendererConfig config;
    auto off = OffscreenRenderer::create(480, 270, config, error);
    ASSERT_NE(off, nullptr) << error;
    RenderWorld& render = RenderWorld::of(world);
    render.attachRenderer(&off->renderer());
    world.runFrames(3, 1.0f / 60.0f);
    const RenderStats stats = render.stats();
    Image img;
    ASSERT_EQ(off->readPixels(img), "");
    EXPECT_EQ(img.savePng(std::string(VANDREL_BINARY_DIR) + "/showcase_test.png"), "");

    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y) >> 8);
    EXPECT_GT(colours.size(), 500u) << "a lit, shadowed, fogged scene has many shades";

    auto rgb = [&](int x, int y) {
        const uint32_t p = img.pixel(x, y);
        return std::array<int, 3>{static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff),
                                  static_cast<int>((p >> 8) & 0xff)};
    };
    // Sky across most of the top row (a tree may reach into it): blue over red.
    int skyPixels = 0;
    for (int x = 0; x < img.width(); ++x) {
        const auto top = rgb(x, 2);
        skyPixels += top[2] > top[0] + 40 ? 1 : 0;
    }
    EXPECT_GT(skyPixels, img.width() * 7 / 10);
    // Road and grass below: not sky blue.
    const auto bottom = rgb(img.width() / 2, img.height() - 5);
    EXPECT_LT(bottom[2], bottom[0] + 40);

    EXPECT_GT(stats.drawCalls, 20);
    EXPECT_LE(stats.drawCalls, 150);
    EXPECT_GT(render.visibleRenderers(), 10);
    EXPECT_LT(render.visibleRenderers(),
              static_cast<int>(world.findObjectsOfType<MeshRenderer>().size()))
        << "something lies behind the camera";
}

}  // namespace
}  // namespace engine
