// Particles and trails that draw alike and follow each other far to near go
// in one draw call, and the join draws nothing between them.

#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace engine {
namespace {

struct Frame {
    RenderStats stats;
    Image image;
};

constexpr std::array<TrailPoint, 3> trailAt(float x, float z) {
    return {TrailPoint{{x, 1.0f, z - 2.0f}, 0.6f, 0.0f}, TrailPoint{{x, 1.5f, z}, 0.6f, 0.0f},
            TrailPoint{{x, 2.0f, z + 2.0f}, 0.6f, 0.0f}};
}

TEST(EffectDraws, AlikeNeighboursShareOneCallAndTheJoinDrawsNothing) {
    std::string error;
    auto off = OffscreenRenderer::create(320, 180, RendererConfig{}, error);
    ASSERT_NE(off, nullptr) << error;
    Renderer& r = off->renderer();
    CameraSettings camera;
    camera.position = {0, 1.5f, 0};
    Environment environment;
    environment.fog.enabled = false;

    const auto left = trailAt(-3.0f, 20.0f), right = trailAt(3.0f, 21.0f),
               near = trailAt(4.0f, 8.0f);
    const std::array<Particle, 2> puffsFar = {Particle{{-2, 6, 30}, 1, {1, 0, 0, 1}, 0},
                                              Particle{{2, 6, 30}, 1, {1, 0, 0, 1}, 0}};
    const std::array<Particle, 1> puffsMid = {Particle{{-6, 6, 25}, 1, {0, 1, 0, 1}, 0}};
    const std::array<Particle, 1> glowNear = {Particle{{0, 0.5f, 6}, 0.5f, {1, 1, 0, 1}, 0}};

    auto draw = [&](bool effects) {
        Frame f;
        r.beginFrame(camera, environment);
        if (effects) {
            TrailRibbon t;
            t.startColor = t.endColor = {0.1f, 0.1f, 0.1f, 1.0f};
            t.softEdges = false;
            for (const auto* pts : {&left, &right}) {
                t.points = *pts;
                r.submitTrail(t);
            }
            TrailRibbon glow = t;
            glow.blend = BlendMode::Additive;
            glow.points = near;
            r.submitTrail(glow);
            ParticleBatch b;
            b.particles = puffsFar;
            r.submitParticles(b);
            b.particles = puffsMid;
            r.submitParticles(b);
            b.particles = glowNear;
            b.blend = BlendMode::Additive;
            r.submitParticles(b);
        }
        r.endFrame();
        f.stats = r.stats();
        EXPECT_EQ(off->readPixels(f.image), "");
        return f;
    };
    const Frame sky = draw(false);
    const Frame both = draw(true);
    // Sky, one call for the two alpha trails and one for the glow; the same
    // for the particles (the two alpha batches, then the additive one).
    EXPECT_EQ(both.stats.drawCalls - sky.stats.drawCalls, 4);
    EXPECT_EQ(both.stats.particles, 4);
    EXPECT_EQ(both.stats.triangles - sky.stats.triangles, 3 * 4 + 4 * 2)
        << "only the strips' own triangles count";

    // Each trail shows, and nothing is drawn between the two joined ones.
    auto differs = [&](int x, int y) { return sky.image.pixel(x, y) != both.image.pixel(x, y); };
    int leftSeen = 0, rightSeen = 0, between = 0;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!differs(x, y)) continue;
            const bool band = y > 80 && y < 100;  // where the two far trails cross the view
            leftSeen += band && x > 105 && x < 155 ? 1 : 0;
            rightSeen += band && x > 165 && x < 215 ? 1 : 0;
        }
        between += differs(160, y) && y > 80 && y < 100 ? 1 : 0;
    }
    EXPECT_GT(leftSeen, 10);
    EXPECT_GT(rightSeen, 10);
    EXPECT_EQ(between, 0) << "the join between the strips covers nothing";
}

}  // namespace
}  // namespace engine
