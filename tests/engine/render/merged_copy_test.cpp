// Merged meshes let go of their CPU vertices once uploaded, and are rebuilt
// from their members when a new GL context or another renderer needs them:
// the picture stays the same through a context loss and a dent.

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"
#include "engine/render/scene_environment.h"

#include "support/picture_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace engine {
namespace {

using test_support::meanDifference;

// Six boxes that share one mesh and one material are drawn through the scene's render world, which
// merges them into a single part, and the tests compare whole frames read back from the renderer.
// The usual order is to draw until the part has let go of its arrays, assert that it has, then
// change one thing (context, vertices, renderer or material) and draw again. Rebuild counters and
// call counts show which path was taken, while the picture shows that nothing visible changed.
class MergedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderComponents();
        std::string error;
        off = OffscreenRenderer::create(320, 180, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        render = &RenderWorld::of(world);
        render->attachRenderer(&off->renderer());
        // Merging is measured against one call per renderer.
        off->renderer().setInstancing(false);
        box = std::make_unique<MeshAsset>(makeBox({1, 2, 1}, {0.8f, 0.3f, 0.2f, 1}));
        paint = std::make_unique<MaterialAsset>();
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({3.5f, 1.5f, 0});
        cam->transform().setEulerAngles({10, 0, 0});
        cam->addComponent<Camera>();
        world.createObject("Sun")->addComponent<SceneEnvironment>();
        // Two rows of three: x is 1, 3.5 and 6, at z 10 and then 14. Piece 5, for example, stands
        // at x 2 * 2.5 + 1 = 6 and z 10 + 4 = 14.
        for (int i = 0; i < 6; ++i) {
            GameObject* o = world.createObject("Piece");
            o->transform().setPosition({static_cast<float>(i % 3) * 2.5f + 1.0f, 1,
                                        10.0f + static_cast<float>(i / 3) * 4.0f});
            auto* r = o->addComponent<MeshRenderer>();
            r->mesh.reset(box.get());
            r->setMaterial(0, paint.get());
        }
    }
    // Renders through whichever renderer is attached but reads the pixels of `off`, so it only
    // fits while `off` is the attached one.
    Image draw() {
        render->render(world);
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    }
    const StaticBatch::Part& onlyPart() const {
        const auto& parts = render->staticBatch().parts();
        EXPECT_EQ(parts.size(), 1u);
        return *parts.front();
    }

    World world;
    std::unique_ptr<OffscreenRenderer> off;
    RenderWorld* render = nullptr;
    std::unique_ptr<MeshAsset> box;
    std::unique_ptr<MaterialAsset> paint;
};

TEST_F(MergedCopy, TheVerticesGoAfterUploadAndTheSameFrameIsDrawn) {
    render->setKeepMergedCopies(true);
    const Image kept = draw();
    EXPECT_FALSE(onlyPart().mesh.cpuReleased());
    EXPECT_EQ(onlyPart().mesh.positions.size(), 6 * box->mesh().positions.size());

    render->setKeepMergedCopies(false);
    // One draw is enough to upload and let go, as the new-context test below expects, so the
    // second frame is drawn with the arrays already gone.
    draw();
    const Image released = draw();
    const StaticBatch::Part& part = onlyPart();
    EXPECT_TRUE(part.mesh.cpuReleased());
    EXPECT_TRUE(part.mesh.positions.empty());
    EXPECT_TRUE(part.mesh.indices.empty());
    EXPECT_EQ(part.vertexCount, 6 * box->mesh().positions.size());
    // Packed: position, normal, colour and half-float uvs, 24 bytes a vertex.
    EXPECT_EQ(render->staticBatch().stats().mergedVertexBytes, part.vertexCount * 24u);
    EXPECT_LT(meanDifference(kept, released), 0.01);
    // Two blank frames would also match each other, so the kept frame must differ clearly from an
    // empty image.
    EXPECT_GT(meanDifference(kept, Image(kept.width(), kept.height())), 1.0) << "boxes in view";
}

TEST_F(MergedCopy, ANewContextRebuildsTheMergedMeshAndDrawsTheSameFrame) {
    draw();
    const Image before = draw();
    // If the arrays were still there, the new context could be filled from them and the rebuild
    // below would prove nothing.
    ASSERT_TRUE(onlyPart().mesh.cpuReleased());
    const int rebuilds = render->staticBatch().stats().rebuilds;

    std::string error;
    ASSERT_TRUE(off->replaceContext(error)) << error;
    const Image after = draw();
    EXPECT_EQ(render->staticBatch().stats().rebuilds, rebuilds + 1);
    EXPECT_TRUE(onlyPart().mesh.cpuReleased()) << "uploaded into the new context and let go";
    EXPECT_LT(meanDifference(before, after), 0.01);

    // A dent after the release still rebuilds from the member's mesh.
    box->mutableMesh().positions[0].y += 3.0f;
    // The revision has to move for the write to be noticed. All six boxes use this mesh, yet the
    // count rises by one only, because they sit in one part.
    box->mutableMesh().markChanged();
    const Image dented = draw();
    EXPECT_EQ(render->staticBatch().stats().rebuilds, rebuilds + 2);
    EXPECT_GT(meanDifference(after, dented), 0.0) << "the dent shows";
}

TEST_F(MergedCopy, AnotherRendererGetsTheVerticesAgain) {
    draw();
    const Image first = draw();
    ASSERT_TRUE(onlyPart().mesh.cpuReleased());
    std::string error;
    auto other = OffscreenRenderer::create(320, 180, RendererConfig{}, error);
    ASSERT_NE(other, nullptr) << error;
    render->attachRenderer(&other->renderer());
    // Not draw(), which would read the old renderer's pixels.
    render->render(world);
    Image img;
    ASSERT_EQ(other->readPixels(img), "");
    EXPECT_LT(meanDifference(first, img), 0.01);
}

TEST_F(MergedCopy, OverlappingGlowsMergeAndAddUpAsTheyDidAlone) {
    // Light pools: additive, unlit, overlapping each other and the boxes.
    MaterialAsset glow;
    glow.unlit = true;
    glow.blend = MaterialBlend::Additive;
    glow.color = {0.3f, 0.2f, 0.1f, 1};
    glow.apply();
    MeshAsset pool(makeBox({3, 3, 0.1f}, Color::white()));
    std::vector<MeshRenderer*> pools;
    // Each pool is 3 wide and stands 1.2 further along x than the last, so neighbours overlap by
    // 1.8. Adding light gives the same sum in any order, which is what lets overlapping glows
    // share a call.
    for (int i = 0; i < 4; ++i) {
        GameObject* o = world.createObject("Pool");
        o->transform().setPosition(
            {2.0f + static_cast<float>(i) * 1.2f, 1.5f, 8.0f + static_cast<float>(i) * 0.5f});
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.reset(&pool);
        r->setMaterial(0, &glow);
        r->castShadows = false;
        pools.push_back(r);
    }
    render->setStaticBatching(false);
    const Image own = draw();
    // Copied now, since the next draw brings new stats.
    const int ownCalls = render->stats().drawCalls;
    render->setStaticBatching(true);
    const Image merged = draw();
    for (MeshRenderer* r : pools) EXPECT_TRUE(r->inStaticBatch());
    EXPECT_EQ(render->staticBatch().stats().parts, 2) << "the boxes and the glows";
    const RenderStats& stats = render->stats();
    // drawCalls includes the shadow calls, so they are taken off to leave the lit pass.
    EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 3) << "the boxes, the glows and the sky";
    EXPECT_LT(stats.drawCalls, ownCalls);
    EXPECT_LT(meanDifference(own, merged), 0.001);

    // Alpha blending must stay sorted: such renderers keep their own draws.
    MaterialAsset glass;
    glass.transparent = true;
    glass.apply();
    // Only this pool changes material; the next one must stay merged, so leaving is decided per
    // renderer.
    pools[0]->setMaterial(0, &glass);
    draw();
    EXPECT_FALSE(pools[0]->inStaticBatch());
    EXPECT_TRUE(pools[1]->inStaticBatch());
}

}  // namespace
}  // namespace engine
