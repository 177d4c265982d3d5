// Copies of one mesh part that differ only in pose (a car's tyres) go in one
// instanced call, in the lit pass and the shadow pass, and look the same as
// when each is drawn on its own.

#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/property_block.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr int kCopies = 6;

struct Frame {
    RenderStats stats;
    Image image;
};

int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

glm::mat4 poseOf(int i) {
    // Along the view, each turned its own way as spinning tyres are.
    // Each one farther than the one before.
    const glm::vec3 at(static_cast<float>(i % 2) * 2.4f - 1.2f, 0.6f,
                       8.0f + static_cast<float>(i) * 1.5f);
    return glm::rotate(glm::translate(glm::mat4(1.0f), at), 0.7f * static_cast<float>(i),
                       glm::vec3(1.0f, 0.3f, 0.0f));
}

class InstancedDraws : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        off = OffscreenRenderer::create(320, 180, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        camera.position = {0, 2.5f, 0};
        camera.rotation = glm::quat(glm::vec3(glm::radians(12.0f), 0.0f, 0.0f));
        environment.fog.enabled = false;
        shared = makeBox({1.0f, 0.9f, 0.5f}, {0.2f, 0.2f, 0.25f, 1.0f});
        for (int i = 0; i < kCopies; ++i) own.push_back(shared);
        ground = makeBox({40.0f, 0.2f, 40.0f}, {0.6f, 0.7f, 0.5f, 1.0f});
        tyre.baseColor = {0.9f, 0.9f, 0.9f, 1.0f};
    }

    // Each copy draws `shared` when `oneMesh`, else its own identical copy
    // of it, which the renderer cannot join.
    Frame draw(bool oneMesh, const std::vector<const PropertyBlock*>& blocks = {}) {
        Renderer& r = off->renderer();
        r.beginFrame(camera, environment);
        DrawCommand floor;
        floor.mesh = &ground;
        floor.material = &tyre;
        floor.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f, 10.0f));
        r.submit(floor);
        for (int i = 0; i < kCopies; ++i) {
            DrawCommand d;
            d.mesh = oneMesh ? &shared : &own[static_cast<size_t>(i)];
            d.material = &tyre;
            d.model = poseOf(i);
            if (!blocks.empty()) d.properties = blocks[static_cast<size_t>(i)];
            r.submit(d);
        }
        r.endFrame();
        Frame f;
        f.stats = r.stats();
        EXPECT_EQ(off->readPixels(f.image), "");
        return f;
    }

    std::unique_ptr<OffscreenRenderer> off;
    CameraSettings camera;
    Environment environment;
    Mesh shared, ground;
    std::vector<Mesh> own;
    Material tyre;
};

TEST_F(InstancedDraws, CopiesOfOneMeshDrawInOneCallWithTheSamePicture) {
    const Frame alone = draw(false);
    const Frame together = draw(true);
    // Floor and sky stay as they were; the copies and their shadows each
    // go from one call per copy to one call.
    EXPECT_EQ(alone.stats.drawCalls - together.stats.drawCalls, 2 * (kCopies - 1));
    EXPECT_EQ(alone.stats.shadowDrawCalls - together.stats.shadowDrawCalls, kCopies - 1);
    EXPECT_EQ(alone.stats.triangles, together.stats.triangles);
    EXPECT_EQ(differingPixels(alone.image, together.image), 0);

    // The copies are in the picture, shadows included: without them it differs.
    Frame empty;
    {
        Renderer& r = off->renderer();
        r.beginFrame(camera, environment);
        DrawCommand floor;
        floor.mesh = &ground;
        floor.material = &tyre;
        floor.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f, 10.0f));
        r.submit(floor);
        r.endFrame();
        EXPECT_EQ(off->readPixels(empty.image), "");
    }
    EXPECT_GT(differingPixels(empty.image, together.image), 500);
}

TEST_F(InstancedDraws, OnlyCopiesOfTheSameColourShareACall) {
    // Lamps of one colour share a call even through separate overrides; a
    // lamp of another colour draws apart.
    PropertyBlock red, alsoRed, amber;
    red.setEmission({1.0f, 0.1f, 0.1f, 1.0f});
    alsoRed.setEmission({1.0f, 0.1f, 0.1f, 1.0f});
    amber.setEmission({1.0f, 0.6f, 0.1f, 1.0f});
    const std::vector<const PropertyBlock*> blocks = {&red, &alsoRed, &red, &alsoRed, &red, &amber};
    const Frame alone = draw(false, blocks);
    const Frame together = draw(true, blocks);
    const int lit = alone.stats.drawCalls - alone.stats.shadowDrawCalls -
                    (together.stats.drawCalls - together.stats.shadowDrawCalls);
    // Near to far the amber one comes last: six calls become two.
    EXPECT_EQ(lit, kCopies - 2);
    EXPECT_EQ(differingPixels(alone.image, together.image), 0);
}

}  // namespace
}  // namespace engine
