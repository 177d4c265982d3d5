// Still members' own meshes let go of their arrays once the merged parts
// they went into are uploaded, when a recipe can make them again. What is
// drawn must not change: a member that leaves is cut out of its part's GPU
// copy and the frame is the one a rebuild from every member draws, and a
// new GL context makes the meshes again for the same frame.

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_environment.h"

#include "support/picture_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using test_support::meanDifference;

// About 0.004, on a scale where the stage and a blank image are expected to differ by more than
// 1.0. That leaves room for a few stray rounding steps but not for a box that is missing or
// misplaced.
constexpr double kSamePicture = 1.0 / 255.0;  // mean, per channel
// Six faces of two triangles with three indices each: 6 * 2 * 3 = 36.
constexpr uint32_t kBoxIndices = 36;

// Stands in for a rigid body: a component that moves its object.
class Mover : public Component {
public:
    // This is what keeps renderers on the object, or on its children, from counting as still.
    bool movesObject() const override { return true; }
};

// Fills in the recipe and lets rebuild() make the arrays from it. The recipe stays with the asset,
// so the arrays can be dropped and made again, which a mesh passed in from makeBox does not allow.
// An empty string from rebuild() means success.
std::unique_ptr<MeshAsset> boxRecipe(const Vec3& size, const Color& color) {
    auto asset = std::make_unique<MeshAsset>();
    asset->recipe.generator = "box";
    asset->recipe.size = size;
    asset->recipe.color = color;
    EXPECT_EQ(asset->rebuild(), "");
    return asset;
}

// A ground slab and six boxes in one cell, seen from a camera at the side.
struct Stage {
    World world;
    RenderWorld* render = nullptr;
    std::unique_ptr<MeshAsset> box = boxRecipe({1, 2, 1}, {0.8f, 0.3f, 0.2f, 1});
    std::unique_ptr<MeshAsset> ground = boxRecipe({40, 0.2f, 40}, {0.4f, 0.6f, 0.3f, 1});
    std::unique_ptr<MaterialAsset> paint = std::make_unique<MaterialAsset>();
    std::vector<MeshRenderer*> boxes;

    // Sets up a complete scene on a renderer that the caller owns, so a test can build several
    // stages in turn on the same one.
    explicit Stage(OffscreenRenderer& off) {
        render = &RenderWorld::of(world);
        render->attachRenderer(&off.renderer());
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({3.5f, 2.5f, 0});
        cam->transform().setEulerAngles({12, 0, 0});
        cam->addComponent<Camera>();
        world.createObject("Sun")->addComponent<SceneEnvironment>();
        // The slab is 0.2 thick and centred at -0.1, so its top is at 0, where the boxes, 2 high
        // and centred at 1, stand. It is not put in `boxes`, so an index there always means a box.
        add(*ground, {3, -0.1f, 20});
        for (int i = 0; i < 6; ++i)
            boxes.push_back(add(*box, {static_cast<float>(i % 3) * 2.5f + 1.0f, 1,
                                       10.0f + static_cast<float>(i / 3) * 4.0f}));
    }
    // The parent is set before the position, so `at` is relative to the parent when there is one
    // and a world position otherwise. The mesh and material are only pointed to; the caller keeps
    // them.
    MeshRenderer* add(MeshAsset& mesh, const Vec3& at, GameObject* parent = nullptr) {
        GameObject* o = world.createObject("Piece");
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setLocalPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.reset(&mesh);
        r->setMaterial(0, paint.get());
        return r;
    }
    Image draw(OffscreenRenderer& off) {
        render->render(world);
        Image img;
        EXPECT_EQ(off.readPixels(img), "");
        return img;
    }
    /// The one cell's part: everything here is in one cell, of one material.
    const StaticBatch::Part* cellPart() const {
        const StaticBatch::Part* cell = nullptr;
        for (const auto& p : render->staticBatch().parts())
            if (!p->anchored) {
                EXPECT_EQ(cell, nullptr) << "one cell";
                cell = p.get();
            }
        return cell;
    }
};

// Each test builds its stage on this one renderer, draws until the member meshes have let go of
// their arrays, then disturbs the scene and compares the next frame, the counters and the draw
// stats with a reference.
class MergedSource : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderComponents();
        std::string error;
        off = OffscreenRenderer::create(320, 180, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        // Merging is measured against one call per renderer.
        off->renderer().setInstancing(false);
    }
    std::unique_ptr<OffscreenRenderer> off;
};

TEST_F(MergedSource, MembersMeshesGoOnceUploadedAndThePictureAndGpuCopyStay) {
    Stage s(*off);
    s.render->setKeepMemberMeshes(true);  // as before: only the merged meshes go
    const Image kept = s.draw(*off);
    const int64_t gpuKept = s.render->stats().gpuBytes;
    const size_t sourceBytes = s.render->staticBatch().stats().sourceVertexBytes;
    // Counted while the arrays are kept, because calling mesh() on a released asset makes them
    // again.
    const size_t boxVertices = s.box->mesh().positions.size();
    EXPECT_FALSE(s.box->arraysReleased());
    EXPECT_FALSE(s.ground->arraysReleased());
    EXPECT_EQ(s.render->staticBatch().stats().releasedSources, 0);

    s.render->setKeepMemberMeshes(false);
    s.draw(*off);
    const Image released = s.draw(*off);
    for (const MeshAsset* a : {s.box.get(), s.ground.get()}) {
        EXPECT_TRUE(a->arraysReleased());
        // Read around the asset, so as not to make it again.
        EXPECT_FALSE(a->bounds().empty()) << "the bounds stay for culling";
    }
    // Counted per mesh, not per renderer: the six boxes share one asset and the ground is the
    // other.
    EXPECT_EQ(s.render->staticBatch().stats().releasedSources, 2);
    EXPECT_EQ(s.render->staticBatch().stats().sourceVertexBytes, sourceBytes)
        << "still counted as what the members would upload";
    // Letting go frees CPU memory only, so the GPU total must not move.
    EXPECT_EQ(s.render->stats().gpuBytes, gpuKept);
    EXPECT_LT(meanDifference(kept, released), kSamePicture);
    EXPECT_GT(meanDifference(kept, Image(kept.width(), kept.height())), 1.0) << "boxes in view";

    // A read makes the arrays again, the same as before.
    EXPECT_EQ(s.box->mesh().positions.size(), boxVertices);
    EXPECT_FALSE(s.box->arraysReleased());
}

// A mesh may go only if a recipe can make it again unchanged and every renderer using it is
// merged. Each case breaks one of these conditions for the box mesh, while the ground, which is
// only merged, must still be released.
TEST_F(MergedSource, MeshesThatCannotBeMadeAgainOrAreUsedElsewhereStay) {
    struct Case {
        const char* name;
        // Adds a renderer that uses `mesh` in some way, or changes it.
        std::function<void(Stage&, MeshAsset& mesh)> use;
        // Whether the box mesh is expected to have let go after two draws.
        bool released;
    };
    // Declared outside the loop so that it outlives each stage whose renderer points to it.
    std::unique_ptr<MaterialAsset> glass = std::make_unique<MaterialAsset>();
    glass->transparent = true;
    glass->apply();
    const Case cases[] = {
        {"only merged", [](Stage&, MeshAsset&) {}, true},
        {"also drawn on its own",
         [&](Stage& s, MeshAsset& mesh) {
             s.add(mesh, {6, 1, 8})->setMaterial(0, glass.get());
         },
         false},
        {"also drawn switched off, drawn on its own once on",
         [](Stage& s, MeshAsset& mesh) {
             MeshRenderer* r = s.add(mesh, {6, 1, 8});
             // Being dynamic keeps it out of the merge and being off keeps it from drawing now,
             // but once switched on it would need the arrays for an upload of its own.
             r->dynamic = true;
             r->setEnabled(false);
         },
         false},
        {"also riding on a moving object",
         [](Stage& s, MeshAsset& mesh) {
             GameObject* car = s.world.createObject("Car");
             car->addComponent<Mover>();
             s.add(mesh, {0, 1, 0}, car);
         },
         false},
        {"written by the game (a dent)",
         [](Stage&, MeshAsset& mesh) { mesh.mutableMesh().markChanged(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s(*off);
        // Applied before the first draw, so the extra use is known before anything could be
        // released.
        c.use(s, *s.box);
        s.draw(*off);
        s.draw(*off);
        EXPECT_EQ(s.box->arraysReleased(), c.released);
        EXPECT_TRUE(s.ground->arraysReleased()) << "the ground is only merged";
    }

    // Built in code, a mesh has no recipe to be made again from.
    Stage s(*off);
    MeshAsset made(makeBox({1, 1, 1}, Color::white()));
    s.add(made, {5, 0.5f, 14});
    s.draw(*off);
    s.draw(*off);
    EXPECT_FALSE(made.arraysReleased());
    EXPECT_FALSE(made.mesh().positions.empty());
}

// Runs the same departure twice: first on a stage that keeps its merged copies and rebuilds from
// all members, which gives the wanted frame, then on one whose arrays are gone and whose part has
// to be cut. Picture, triangles and draw calls must agree.
TEST_F(MergedSource, ALeavingPropIsCutOutOfItsCellAsARebuildWouldDrawIt) {
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> leave;
        int rebuilds;  // besides the cut: the part it moves to
    };
    const Case cases[] = {
        {"knocked away",
         [](MeshRenderer& r) {
             // From x 3.5, z 10 to x 6.5, z 9. It is still drawn, so besides the cut in its old
             // part one other part has to be built for it.
             r.transform().setPosition({6.5f, 1.2f, 9});
         },
         1},
        {"switched off", [](MeshRenderer& r) { r.setEnabled(false); }, 0},
        {"gone", [](MeshRenderer& r) { r.world()->destroy(&r.gameObject()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As before: every part keeps its arrays and is rebuilt from its members.
        Stage rebuilt(*off);
        rebuilt.render->setKeepMergedCopies(true);
        rebuilt.draw(*off);
        rebuilt.draw(*off);
        c.leave(*rebuilt.boxes[1]);
        const Image wanted = rebuilt.draw(*off);
        const RenderStats wantedStats = rebuilt.render->stats();

        Stage s(*off);
        s.draw(*off);
        const Image before = s.draw(*off);
        // A rebuild of the cell would need the ground's vertices. With them gone beforehand and
        // still gone afterwards, the box can only have been cut out.
        ASSERT_TRUE(s.ground->arraysReleased());
        const StaticBatch::Part* cell = s.cellPart();
        ASSERT_NE(cell, nullptr);
        const uint32_t cellIndices = cell->indexCount;
        // Copied by value, as the draw after the departure moves the counters on.
        const StaticBatch::Stats was = s.render->staticBatch().stats();
        c.leave(*s.boxes[1]);
        const Image after = s.draw(*off);
        const StaticBatch::Stats now = s.render->staticBatch().stats();

        EXPECT_EQ(now.cuts, was.cuts + 1);
        EXPECT_EQ(now.rebuilds, was.rebuilds + c.rebuilds) << "the cell is not merged again";
        EXPECT_EQ(cell->indexCount, cellIndices - kBoxIndices) << "the cell draws without it";
        EXPECT_TRUE(s.ground->arraysReleased()) << "the ground's vertices were not needed";
        // Guards against a frame in which nothing happened at all.
        EXPECT_GT(meanDifference(before, after), 0.01) << "the box left its place";
        EXPECT_LT(meanDifference(wanted, after), kSamePicture);
        // Matching the rebuilt stage shows that the cut range is no longer submitted, not merely
        // hidden from view.
        EXPECT_EQ(s.render->stats().triangles, wantedStats.triangles);
        EXPECT_EQ(s.render->stats().drawCalls, wantedStats.drawCalls);
    }
}

TEST_F(MergedSource, ANewContextMakesTheMeshesAgainForTheSameFrame) {
    Stage s(*off);
    s.draw(*off);
    s.draw(*off);
    // The new context must bring back this state and not the first one: a box at its old place
    // would show in the picture comparison.
    s.boxes[4]->transform().setPosition({6.5f, 1.2f, 9});  // cut out, riding on its own now
    s.draw(*off);
    const Image before = s.draw(*off);
    const RenderStats beforeStats = s.render->stats();
    ASSERT_TRUE(s.ground->arraysReleased());
    const int rebuilds = s.render->staticBatch().stats().rebuilds;

    std::string error;
    ASSERT_TRUE(off->replaceContext(error)) << error;
    const Image after = s.draw(*off);
    // No exact count here, since the cell and the part of the moved box both have to be made
    // again.
    EXPECT_GT(s.render->staticBatch().stats().rebuilds, rebuilds) << "merged again";
    EXPECT_TRUE(s.ground->arraysReleased()) << "made again, uploaded and let go";
    EXPECT_LT(meanDifference(before, after), kSamePicture);
    EXPECT_EQ(s.render->stats().triangles, beforeStats.triangles);
    EXPECT_EQ(s.render->stats().drawCalls, beforeStats.drawCalls);
}

// The renderer refuses a cut when it has no GPU copy, when the range runs past the end, or when
// the mesh has changed since its upload. Only then is a valid cut made and compared with the
// second box drawn alone.
TEST_F(MergedSource, ACutNeedsTheGpuCopyItTakesTheRangeFrom) {
    // Two boxes side by side in one mesh, drawn whole and then without the first.
    Mesh pair = makeBox({1, 2, 1}, {0.8f, 0.3f, 0.2f, 1});
    Mesh second = pair;
    for (glm::vec3& p : second.positions) p.x += 2.0f;
    second.markChanged();
    // Taken before the vertices are appended. The second box's indices start from 0 again, so each
    // one is shifted by this to reach its own vertices in the joined arrays.
    const auto base = static_cast<uint32_t>(pair.positions.size());
    pair.positions.insert(pair.positions.end(), second.positions.begin(), second.positions.end());
    pair.normals.insert(pair.normals.end(), second.normals.begin(), second.normals.end());
    pair.colors.insert(pair.colors.end(), second.colors.begin(), second.colors.end());
    pair.uvs.insert(pair.uvs.end(), second.uvs.begin(), second.uvs.end());
    for (uint32_t i : second.indices) pair.indices.push_back(base + i);
    pair.markChanged();
    MaterialAsset paint;
    auto frame = [&](const Mesh& mesh) {
        CameraSettings camera;
        camera.position = {1, 1, -6};
        Renderer& r = off->renderer();
        r.beginFrame(camera, Environment{});
        DrawCommand d;
        d.mesh = &mesh;
        d.material = &paint.material();
        r.submit(d);
        r.endFrame();
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    };
    const Image secondOnly = frame(second);
    Renderer& r = off->renderer();
    // Kept now, because each later frame replaces the stats.
    const int64_t secondTriangles = r.stats().triangles;

    Mesh never = pair;  // no GPU copy yet
    EXPECT_FALSE(r.cutIndices(never, 0, kBoxIndices));
    frame(pair);
    // The arguments are a first index and a count. The pair has 72 indices, and 36 + 39 = 75 goes
    // three beyond them.
    EXPECT_FALSE(r.cutIndices(pair, kBoxIndices, kBoxIndices + 3)) << "past the end";
    Mesh changed = pair;
    frame(changed);
    // The GPU still holds the revision that was just drawn, so moving the revision on is enough
    // for a refusal, even with identical vertices.
    changed.markChanged();
    EXPECT_FALSE(r.cutIndices(changed, 0, kBoxIndices)) << "a revision the GPU does not hold";

    const Aabb secondBounds = second.bounds();
    pair.releaseCpuCopy();
    ASSERT_TRUE(r.cutIndices(pair, 0, kBoxIndices));
    // The renderer has cut its buffer; this brings the mesh's own index count and bounds into
    // line. The bounds are handed in because the released positions can no longer supply them. The
    // count goes from 72 to 36.
    pair.cutReleasedIndices(0, kBoxIndices, secondBounds);
    EXPECT_EQ(pair.submesh(0).indexCount, kBoxIndices);
    // This also draws the cut mesh, and the triangle count checked next belongs to that frame.
    EXPECT_LT(meanDifference(frame(pair), secondOnly), kSamePicture);
    EXPECT_EQ(r.stats().triangles, secondTriangles);
}

}  // namespace
}  // namespace engine
