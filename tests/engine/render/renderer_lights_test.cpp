// Copies of one mesh lit by different lamps still go in one instanced call,
// and each copy is lit by its own lamps, on the desktop and the phone path.

#include "engine/render/camera_settings.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kWidth = 320, kHeight = 160;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbAt(const Image& image, glm::ivec2 p) {
    const uint32_t v = image.pixel(p.x, p.y);
    // Image pixels are RGBA with red in the high byte.
    return {static_cast<int>((v >> 24) & 0xff), static_cast<int>((v >> 16) & 0xff),
            static_cast<int>((v >> 8) & 0xff)};
}

class RendererLights : public ::testing::TestWithParam<GlApi> {
protected:
    void SetUp() override {
        std::string error;
        RendererConfig config;
        config.msaaSamples = 0;
        off = OffscreenRenderer::create(kWidth, kHeight, config, error, GetParam());
        ASSERT_NE(off, nullptr) << error;
        camera.position = {0, 0, 0};
        camera.clear = CameraClear::Color;
        camera.clearColor = {0, 0, 0, 1};
        // Night: no sun, no sky light, no fog; only the lamps light the boxes.
        environment.sun.intensity = 0;
        environment.sun.shadows = false;
        environment.sun.ambientSky = environment.sun.ambientGround = {0, 0, 0, 1};
        environment.fog.enabled = false;
        box = makeBox({1.2f, 1.2f, 1.2f}, {1, 1, 1, 1});
        white.baseColor = {1, 1, 1, 1};
    }

    // Boxes in rows of five facing the camera, each with a lamp of its own
    // colour just in front of it that reaches no other box.
    struct Scene {
        std::vector<glm::vec3> boxes;
        std::vector<Color> lamps;
    };

    static Scene row(int count) {
        static const Color kColours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        Scene s;
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(i % 5 - 2) * 2.5f;
            const float y = static_cast<float>(i / 5) * 2.5f - 3.0f;
            s.boxes.push_back({x, y, 16.0f});
            s.lamps.push_back(kColours[i % 3]);
        }
        return s;
    }

    RenderStats draw(const Scene& s, Image& image) {
        Renderer& r = off->renderer();
        r.beginFrame(camera, environment);
        for (size_t i = 0; i < s.boxes.size(); ++i) {
            DrawCommand d;
            d.mesh = &box;
            d.material = &white;
            d.castShadows = false;
            d.model = glm::translate(glm::mat4(1.0f), s.boxes[i]);
            r.submit(d);
            LocalLight lamp;
            lamp.position = s.boxes[i] + glm::vec3(0.0f, 0.0f, -1.2f);
            lamp.color = s.lamps[i];
            lamp.intensity = 2.0f;
            lamp.range = 1.6f;
            r.submitLight(lamp);
        }
        r.endFrame();
        EXPECT_EQ(off->readPixels(image), "");
        return r.stats();
    }

    // Where a box's face towards the camera lands in the picture.
    glm::ivec2 pixelOf(glm::vec3 world) const {
        const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        const glm::vec4 clip = cameraProjectionMatrix(camera, aspect) * cameraViewMatrix(camera) *
                               glm::vec4(world + glm::vec3(0.0f, 0.0f, -0.6f), 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
                static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight)};
    }

    std::unique_ptr<OffscreenRenderer> off;
    CameraSettings camera;
    Environment environment;
    Mesh box;
    Material white;
};

TEST_P(RendererLights, CopiesUnderDifferentLampsShareACallAndKeepTheirOwnLight) {
    struct Case {
        int boxes;
        int calls;  // lit calls with up to 16 copies in one
    };
    for (const Case c : {Case{2, 1}, Case{3, 1}, Case{20, 2}}) {
        SCOPED_TRACE(c.boxes);
        const Scene s = row(c.boxes);
        Image together, apart;
        off->renderer().setInstancing(true);
        const RenderStats joined = draw(s, together);
        off->renderer().setInstancing(false);
        const RenderStats alone = draw(s, apart);
        off->renderer().setInstancing(true);
        EXPECT_EQ(joined.drawCalls, c.calls);
        EXPECT_EQ(alone.drawCalls, c.boxes);
        for (size_t i = 0; i < s.boxes.size(); ++i) {
            const glm::ivec2 p = pixelOf(s.boxes[i]);
            ASSERT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight);
            const Rgb got = rgbAt(together, p);
            const Rgb own = rgbAt(apart, p);
            // Lit by its own lamp alone: strong in that lamp's channel, dark in the others.
            const Color& lamp = s.lamps[i];
            const auto expectChannel = [](int value, float lampChannel) {
                if (lampChannel > 0.5f)
                    EXPECT_GT(value, 100);
                else
                    EXPECT_LT(value, 8);
            };
            SCOPED_TRACE(i);
            expectChannel(got.r, lamp.r);
            expectChannel(got.g, lamp.g);
            expectChannel(got.b, lamp.b);
            EXPECT_NEAR(got.r, own.r, 1);
            EXPECT_NEAR(got.g, own.g, 1);
            EXPECT_NEAR(got.b, own.b, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothTargets, RendererLights, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const ::testing::TestParamInfo<GlApi>& info) {
                             return info.param == GlApi::Desktop ? "Desktop" : "Phone";
                         });

}  // namespace
}  // namespace engine
