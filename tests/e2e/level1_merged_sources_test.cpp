// Level 1 at the grid drawn offscreen with the merged level geometry's
// members' meshes kept on the CPU, then let go once uploaded: most of
// the level's mesh memory goes back, the picture and what the GPU holds stay
// the same, and a new GL context makes the meshes again for the same frame.

#include "support/picture_compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "common/game_setup.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"

namespace {

using namespace engine;

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kGridFrames = 120;
constexpr double kSamePicture = 1.0 / 255.0;  // mean, per channel
constexpr double kMiB = 1024.0 * 1024.0;

using test_support::meanDifference;

// What the renderers' meshes hold on the CPU now, without making any again.
size_t meshCpuBytes(World& world) {
    std::unordered_set<const MeshAsset*> seen;
    size_t bytes = 0;
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
        const MeshAsset* a = r->mesh.get();
        if (!a || !a->meshMade() || a->arraysReleased() || !seen.insert(a).second) continue;
        const Mesh& m = a->mesh();
        bytes += m.cpuBytes();
    }
    return bytes;
}

TEST(Level1MergedSources, TheMeshesGoBackAndTheFrameStaysThroughAContextLoss) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    std::unique_ptr<World> world = app::loadLevelWorld(1, error);
    ASSERT_NE(world, nullptr) << error;
    world->runFrames(kGridFrames, kFrameDt);

    auto off = OffscreenRenderer::create(640, 360, RendererConfig{}, error);
    ASSERT_NE(off, nullptr) << error;
    RenderWorld& render = RenderWorld::of(*world);
    render.attachRenderer(&off->renderer());
    auto draw = [&] {
        render.render(*world);
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    };

    // As before: the merged meshes go after upload, their members' stay.
    render.setKeepMemberMeshes(true);
    const Image kept = draw();
    const RenderStats keptStats = render.stats();
    const size_t keptBytes = meshCpuBytes(*world);
    EXPECT_EQ(render.staticBatch().stats().releasedSources, 0);

    render.setKeepMemberMeshes(false);
    draw();
    const Image released = draw();
    const RenderStats releasedStats = render.stats();
    const size_t releasedBytes = meshCpuBytes(*world);
    const int letGo = render.staticBatch().stats().releasedSources;

    std::string why;
    ASSERT_TRUE(off->replaceContext(why)) << why;
    const Image restored = draw();
    const RenderStats restoredStats = render.stats();
    const size_t restoredBytes = meshCpuBytes(*world);
    render.attachRenderer(nullptr);
    if (HasFailure()) {
        kept.savePng("level1_sources_kept.png");
        released.savePng("level1_sources_released.png");
        restored.savePng("level1_sources_restored.png");
    }

    // The terrain, roads, scatters, barriers and props: tens of megabytes.
    EXPECT_GT(letGo, 20);
    EXPECT_GT(static_cast<double>(keptBytes - releasedBytes) / kMiB, 20.0)
        << keptBytes / kMiB << " MB kept, " << releasedBytes / kMiB << " MB after";
    EXPECT_LT(releasedBytes * 3, keptBytes);
    EXPECT_EQ(releasedStats.gpuBytes, keptStats.gpuBytes);
    EXPECT_EQ(releasedStats.drawCalls, keptStats.drawCalls);
    EXPECT_EQ(releasedStats.triangles, keptStats.triangles);
    EXPECT_LT(meanDifference(kept, released), kSamePicture);

    // A new context: made again from the recipes, merged, uploaded, let go.
    EXPECT_EQ(render.staticBatch().stats().releasedSources, letGo);
    EXPECT_EQ(restoredBytes, releasedBytes);
    EXPECT_EQ(restoredStats.drawCalls, keptStats.drawCalls);
    EXPECT_EQ(restoredStats.triangles, keptStats.triangles);
    EXPECT_LT(meanDifference(released, restored), kSamePicture);
    Prefs::setStore(nullptr);
}

}  // namespace
