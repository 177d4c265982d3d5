// Renders through EGL with no window (Mesa's llvmpipe in CI) and checks the
// pictures. A context that cannot be made fails these tests: they are the
// only check that the GL side works at all.

#include "demo_scene.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

struct Rgb {
    int r, g, b;
};

// Red sits in the top byte and the lowest byte is left out: 0xd8342cff gives {216, 52, 44}. Row 0
// is the top of the picture.
Rgb at(const Image& img, int x, int y) {
    const uint32_t p = img.pixel(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff),
            static_cast<int>((p >> 8) & 0xff)};
}

int distinctColours(const Image& img) {
    std::set<uint32_t> seen;
    for (int y = 0; y < img.height(); ++y) {
        // Shifting out the lowest byte leaves red, green and blue, so pixels that differ only in
        // that byte count as one colour.
        for (int x = 0; x < img.width(); ++x) seen.insert(img.pixel(x, y) >> 8);
    }
    return static_cast<int>(seen.size());
}

// Walks the size of the first picture and reads the second at the same places, so both must have
// the same size.
int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

// A failed creation is recorded here but doesn't stop the test, and the result is then null.
// Callers therefore assert on it before use.
std::unique_ptr<OffscreenRenderer> makeRenderer(int w, int h, GlApi api = GlApi::Desktop,
                                                int quality = kDefaultQualityIndex) {
    std::string error;
    RendererConfig config;
    config.qualityIndex = quality;
    auto r = OffscreenRenderer::create(w, h, config, error, api);
    EXPECT_NE(r, nullptr) << error;
    return r;
}

// Draws one whole frame and reads it back. Submitting belongs between beginFrame and endFrame, and
// the pixels are read once the frame has ended; an empty string from readPixels means success.
Image renderDemo(OffscreenRenderer& off, const test::DemoScene& scene) {
    Renderer& r = off.renderer();
    r.beginFrame(scene.camera, scene.environment);
    scene.submit(r);
    r.endFrame();
    Image img;
    EXPECT_EQ(off.readPixels(img), "");
    return img;
}

// The parameter is the GL flavour, so each TEST_P of this suite runs once for desktop GL and once
// for ES.
class OffscreenRender : public ::testing::TestWithParam<GlApi> {};

TEST_P(OffscreenRender, DrawsASkyGroundAndCars) {
    auto off = makeRenderer(320, 180, GetParam());
    ASSERT_NE(off, nullptr);
    const test::DemoScene scene;
    const Image img = renderDemo(*off, scene);
    ASSERT_EQ(img.width(), 320);
    ASSERT_EQ(img.height(), 180);
    const std::string name =
        GetParam() == GlApi::Desktop ? "render_test_desktop.png" : "render_test_es.png";
    EXPECT_EQ(img.savePng(std::string(VANDREL_BINARY_DIR) + "/" + name), "");

    EXPECT_GT(distinctColours(img), 200) << "a lit, fogged scene has many shades";
    // The top row is sky: blue above the horizon's paler tone.
    const Rgb top = at(img, 160, 1);
    EXPECT_GT(top.b, top.r + 40);
    EXPECT_GT(top.b, 150);
    // The lower middle is ground, road or car, not sky.
    int nonSky = 0;
    for (int y = 100; y < 170; ++y) {
        for (int x = 60; x < 260; ++x) {
            const Rgb c = at(img, x, y);
            // Counts as sky only when blue is above 150 and leads red by more than 25. The negated
            // test adds 0 or 1.
            nonSky += !(c.b > c.r + 25 && c.b > 150);
        }
    }
    // The window is 200 by 70 pixels, 14,000 in all, and more than 12,600 of them must not be sky.
    EXPECT_GT(nonSky, 200 * 70 * 9 / 10);
    // The red car is in the picture.
    int red = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Rgb c = at(img, x, y);
            red += c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
        }
    }
    EXPECT_GT(red, 150);
    const RenderStats& s = off->renderer().stats();
    EXPECT_GT(s.drawCalls, 10);
    EXPECT_GT(s.shadowDrawCalls, 0);
    EXPECT_GT(s.triangles, 10000);
}

INSTANTIATE_TEST_SUITE_P(BothTargets, OffscreenRender, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const auto& info) {
                             // This becomes the end of the test's name, where gtest accepts only
                             // letters, digits and underscores.
                             return info.param == GlApi::Desktop ? "Desktop" : "Phone";
                         });

TEST(OffscreenRenderDemo, SavesALargePicture) {
    // The picture to look at when judging the game's look.
    auto off = makeRenderer(960, 540, GlApi::Desktop, 3);
    ASSERT_NE(off, nullptr);
    const test::DemoScene scene;
    const Image img = renderDemo(*off, scene);
    EXPECT_EQ(img.savePng(std::string(VANDREL_BINARY_DIR) + "/render_demo.png"), "");
}

// A green ground slab and a red box, coloured so that the red pixels in a picture can only come
// from the box. The draw commands point into this object, so it has to outlive the frame they are
// submitted to.
struct BoxScene {
    Mesh ground = makeBox({60, 0.2f, 200}, colorFromHex(0x6fa64a));
    Mesh box = makeBox({1, 1, 1}, colorFromHex(0xd8342c));
    Material mat;
    CameraSettings camera;
    Environment env;
    BoxScene() {
        camera.position = {0, 3, -6};
        // Forward is +z, and a positive turn about x tips it downward, so the camera looks at the
        // ground from 3 m up.
        camera.rotation = glm::angleAxis(glm::radians(15.0f), glm::vec3(1, 0, 0));
    }
    DrawCommand draw(const Mesh& m, const glm::vec3& at) const {
        DrawCommand d;
        d.mesh = &m;
        d.material = &mat;
        d.model = glm::translate(glm::mat4(1.0f), at);
        return d;
    }
};

Image renderBoxes(OffscreenRenderer& off, const BoxScene& s, const std::vector<glm::vec3>& boxes) {
    Renderer& r = off.renderer();
    r.beginFrame(s.camera, s.env);
    // The slab is 0.2 m thick and centred on its origin, so lowering it by 0.1 m puts its top at y
    // = 0.
    r.submit(s.draw(s.ground, {0, -0.1f, 50}));
    for (const glm::vec3& p : boxes) r.submit(s.draw(s.box, p));
    r.endFrame();
    Image img;
    EXPECT_EQ(off.readPixels(img), "");
    return img;
}

// Mean x of the red box pixels, -1 when there are none.
float redCentreX(const Image& img) {
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Rgb c = at(img, x, y);
            if (c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b) {
                sum += x;
                ++n;
            }
        }
    }
    return n ? static_cast<float>(sum / n) : -1.0f;
}

TEST(OffscreenRenderWorld, CurvatureBendsTheFarWorldSideways) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    // Fog would blend a box this far out toward the fog colour, and redCentreX might then miss it.
    s.env.fog.enabled = false;
    // The 1 m box becomes 4 m, so with its centre at y = 2 it stands on the ground and is large
    // enough to measure at z = 60.
    for (glm::vec3& p : s.box.positions) p *= 4.0f;
    s.box.markChanged();
    const std::vector<glm::vec3> far{{0, 2.0f, 60}};
    // Measured before the curvature is set, as the globals stay on the renderer from one frame to
    // the next.
    const float straight = redCentreX(renderBoxes(*off, s, far));
    off->renderer().setGlobalFloat("_CurvatureX", 0.002f);
    off->renderer().setGlobalFloat("_Dist", 10.0f);
    EXPECT_FLOAT_EQ(off->renderer().globalFloat("_CurvatureX"), 0.002f);
    const float bent = redCentreX(renderBoxes(*off, s, far));
    ASSERT_GT(straight, 0.0f);
    ASSERT_GT(bent, 0.0f);
    // The box is 58 m out along the view, so it slides 0.002 · 48² ≈ 4.6 m
    // right, where 80 px span 59.6 m: about 6 px.
    EXPECT_NEAR(straight, 80.0f, 1.5f);
    EXPECT_NEAR(bent - straight, 6.2f, 1.5f);
    // Before _Dist nothing moves.
    off->renderer().setGlobalFloat("_Dist", 100.0f);
    EXPECT_NEAR(redCentreX(renderBoxes(*off, s, far)), straight, 0.5f);
}

TEST(OffscreenRenderWorld, ChangedMeshIsUploadedAgain) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    const float before = redCentreX(renderBoxes(*off, s, {{0, 0.5f, 5}}));
    // Moves the vertices without raising the revision, so the next frame still shows the copy
    // uploaded earlier.
    for (glm::vec3& p : s.box.positions) p.x += 2.0f;
    const float unchanged = redCentreX(renderBoxes(*off, s, {{0, 0.5f, 5}}));
    EXPECT_NEAR(unchanged, before, 0.01f) << "edits show only after markChanged";
    s.box.markChanged();
    const float after = redCentreX(renderBoxes(*off, s, {{0, 0.5f, 5}}));
    EXPECT_GT(after, before + 10.0f);
}

TEST(OffscreenRenderWorld, BrokenMeshIsReportedAndSkipped) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    s.box.indices[3] = 100000;
    // Has to exist before the first draw, as that is when the broken mesh is reported.
    LogCapture log;
    const Image img = renderBoxes(*off, s, {{0, 0.5f, 5}});
    // redCentreX gives -1 when no pixel is red, so the box wasn't drawn at all.
    EXPECT_LT(redCentreX(img), 0.0f);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("past"), std::string::npos) << log.errors()[0];
    renderBoxes(*off, s, {{0, 0.5f, 5}});
    EXPECT_EQ(log.errors().size(), 1u) << "said once, not every frame";
}

TEST(OffscreenRenderWorld, CullsWhatTheCameraCannotSee) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    // The camera stands at z = -6 looking along +z: the second box is behind it and the third far
    // out to the side. With the ground that makes four submitted draws, two of them culled.
    renderBoxes(*off, s, {{0, 0.5f, 5}, {0, 0.5f, -30}, {200, 0.5f, 5}});
    const RenderStats& st = off->renderer().stats();
    EXPECT_EQ(st.submittedDraws, 4);
    EXPECT_EQ(st.culledDraws, 2);
}

TEST(OffscreenRenderWorld, SunShadowDarkensTheGroundUnderABox) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    s.env.sun.direction = {0.0f, -1.0f, 0.0001f};  // straight down: the shadow is right under it
    s.camera.position = {0, 6, -4};
    s.camera.rotation = glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
    Renderer& r = off->renderer();
    auto groundNextToBox = [&](bool shadows) {
        // The scene is captured by reference, so this is the only setting that differs between the
        // two frames.
        s.env.sun.shadows = shadows;
        r.beginFrame(s.camera, s.env);
        r.submit(s.draw(s.ground, {0, -0.1f, 50}));
        DrawCommand lifted = s.draw(s.box, {0, 1.6f, 2});
        // glm::scale multiplies on the right of the translation, so the box is flattened about its
        // own centre into a 3 by 0.3 by 3 m slab and stays at y = 1.6.
        lifted.model = glm::scale(lifted.model, glm::vec3(3.0f, 0.3f, 3.0f));
        r.submit(lifted);
        r.endFrame();
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        // Below the slab's picture on screen lies its shadow on the grass.
        return img;
    };
    const Image lit = groundNextToBox(false);
    const Image shaded = groundNextToBox(true);
    int darker = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const Rgb a = at(lit, x, y), b = at(shaded, x, y);
            // Only a drop of more than 20 in green counts, which leaves out small shading
            // differences.
            darker += b.g + 20 < a.g;
        }
    }
    EXPECT_GT(darker, 100);
}

TEST(OffscreenRenderWorld, ParticlesTrailsAndUiCostOneDrawEach) {
    auto off = makeRenderer(160, 90);
    ASSERT_NE(off, nullptr);
    BoxScene s;
    Renderer& r = off->renderer();
    std::vector<Particle> puffs(50);
    for (size_t i = 0; i < puffs.size(); ++i) {
        // Ten columns by five rows: x runs from -1.5 to 1.2 and y from 1.0 to 2.2. The division i
        // / 10 is meant to be whole.
        puffs[i].position = {static_cast<float>(i % 10) * 0.3f - 1.5f,
                             1.0f + static_cast<float>(i / 10) * 0.3f, 4.0f};
        puffs[i].size = 0.6f;
        puffs[i].color = Color(1.0f, 1.0f, 0.0f, 1.0f);
    }
    std::vector<TrailPoint> points(20);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = {{-2.0f + static_cast<float>(i) * 0.2f, 0.3f, 3.0f},
                     0.4f,
                     static_cast<float>(i) * 0.05f};
    }
    auto tex = Texture::solid(4, 4, 0, 0, 255);
    // Draws the same scene with or without the extras, so the difference in draw calls is the cost
    // of the extras alone.
    auto frame = [&](bool extras) {
        r.beginFrame(s.camera, s.env);
        if (extras) {
            r.submitParticles({puffs, BlendMode::Alpha, nullptr, true});
            r.submitParticles({puffs, BlendMode::Additive, nullptr, true});
            TrailRibbon t;
            t.points = points;
            r.submitTrail(t);
            // The first two quads share a texture and follow each other, so they join into one
            // draw. The third has no texture and starts a second run.
            r.submitUi({{0, 0}, {20, 10}, {0, 0, 1, 1}, Color::white(), tex.get()});
            r.submitUi({{20, 0}, {20, 10}, {0, 0, 1, 1}, Color::white(), tex.get()});
            r.submitUi({{40, 0}, {20, 10}, {0, 0, 1, 1}, Color(0, 1, 0, 1), nullptr});
        }
        r.endFrame();
        return r.stats().drawCalls;
    };
    const int base = frame(false);
    // Must be the last frame drawn, since the stats and pixels checked below are those of the
    // latest one.
    const int with = frame(true);
    EXPECT_EQ(with - base, 2 + 1 + 2) << "two emitters, one trail, two UI texture runs";
    // The 50 puffs are submitted twice, once for each blend mode.
    EXPECT_EQ(r.stats().particles, 100);
    EXPECT_EQ(r.stats().uiQuads, 3);
    Image img;
    ASSERT_EQ(off->readPixels(img), "");
    // The quads are 20 by 10 pixels from the top left, so x = 5 falls in the first, textured one
    // and x = 45 in the third, plain green one.
    const Rgb ui = at(img, 5, 5), plain = at(img, 45, 5);
    EXPECT_TRUE(ui.b > 200 && ui.r < 30 && ui.g < 30) << ui.r << "," << ui.g << "," << ui.b;
    EXPECT_TRUE(plain.g > 200 && plain.r < 30) << plain.r << "," << plain.g << "," << plain.b;
    // Yellow particles show in the scene.
    int yellow = 0;
    // Starts below the UI strip, which ends at row 10.
    for (int y = 15; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            const Rgb c = at(img, x, y);
            yellow += c.r > 180 && c.g > 180 && c.b < 120;
        }
    }
    EXPECT_GT(yellow, 50);
}

TEST(OffscreenRenderWorld, LowQualityKeepsTheOutputSize) {
    auto off = makeRenderer(200, 100, GlApi::Desktop, 0);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->renderer().quality().name, "Low");
    BoxScene s;
    const Image low = renderBoxes(*off, s, {{0, 0.5f, 5}});
    EXPECT_EQ(low.width(), 200);
    EXPECT_EQ(low.height(), 100);
    // The box is in the middle, near x = 100 of 200. A scene drawn smaller and not stretched over
    // the whole output would put it further left.
    EXPECT_GT(redCentreX(low), 90.0f);
    EXPECT_EQ(off->renderer().stats().shadowDrawCalls, 0) << "Low has no shadows";
    // Quality changes on a live renderer, and the next frame already uses the new level.
    off->renderer().setQuality(3);
    const Image ultra = renderBoxes(*off, s, {{0, 0.5f, 5}});
    EXPECT_GT(off->renderer().stats().shadowDrawCalls, 0);
    EXPECT_GT(differingPixels(low, ultra), 100);
}

}  // namespace
}  // namespace engine
