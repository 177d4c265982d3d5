// The merged still geometry drawn through the render world offscreen: a
// cell out of view is culled as a whole, the picture is the one the
// renderers draw on their own, and the shadow pass leaves out casters whose
// shadow cannot reach the view.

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

namespace engine {
namespace {

using test_support::meanDifference;

class StaticBatchRender : public ::testing::Test {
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
        ground = std::make_unique<MeshAsset>(makeBox({60, 0.2f, 60}, {0.4f, 0.6f, 0.3f, 1}));
        paint = std::make_unique<MaterialAsset>();
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 1.5f, 0});
        cam->transform().setEulerAngles({10, 0, 0});
        cam->addComponent<Camera>();
        sun = world.createObject("Sun")->addComponent<SceneEnvironment>();
    }
    MeshRenderer* add(MeshAsset& mesh, const Vec3& at) {
        GameObject* o = world.createObject("Piece");
        o->transform().setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.reset(&mesh);
        r->setMaterial(0, paint.get());
        return r;
    }
    Image draw() {
        render->render(world);
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    }

    World world;
    std::unique_ptr<OffscreenRenderer> off;
    RenderWorld* render = nullptr;
    std::unique_ptr<MeshAsset> box, ground;
    std::unique_ptr<MaterialAsset> paint;
    SceneEnvironment* sun = nullptr;
};

TEST_F(StaticBatchRender, ACellOutOfViewIsCulledWholeAndThePictureIsUnchanged) {
    sun->environment.sun.direction = {-0.3f, -0.8f, 0.4f};
    for (int i = 0; i < 10; ++i) {
        add(*box,
            {static_cast<float>(i % 5) * 2.5f + 1.0f, 1, 12.0f + static_cast<float>(i / 5) * 4.0f});
        add(*box, {static_cast<float>(i) * 3.0f, 1, -300});  // far behind the camera
    }
    MeshRenderer* changing = add(*box, {2, 1, 8});

    render->setStaticBatching(false);
    const Image own = draw();
    const RenderStats alone = render->stats();
    EXPECT_EQ(alone.culledDraws, 10);

    render->setStaticBatching(true);
    const Image merged = draw();
    const RenderStats batched = render->stats();
    EXPECT_EQ(render->staticBatch().stats().parts, 2);
    EXPECT_EQ(batched.submittedDraws, 2);
    EXPECT_EQ(batched.culledDraws, 1) << "the cell behind is left out as one";
    EXPECT_EQ(batched.drawCalls - batched.shadowDrawCalls, 2) << "the cell ahead and the sky";
    EXPECT_LT(batched.drawCalls, alone.drawCalls);
    EXPECT_LT(meanDifference(own, merged), 0.05) << "the same picture";

    // Moved, the box leaves its cell and is drawn on its own where it now stands.
    changing->transform().setPosition({5, 1, 8});
    render->setStaticBatching(false);
    const Image ownMoved = draw();
    render->setStaticBatching(true);
    draw();  // rejoins the cell, as on a fresh start
    changing->transform().setPosition({2, 1, 8});
    draw();
    changing->transform().setPosition({5, 1, 8});
    const Image afterMove = draw();
    EXPECT_EQ(render->stats().submittedDraws, 3) << "both cells and the box";
    EXPECT_EQ(render->staticBatch().stats().parts, 3);
    EXPECT_LT(meanDifference(ownMoved, afterMove), 0.05);
    EXPECT_GT(meanDifference(own, afterMove), 0.05) << "the move shows";
}

TEST_F(StaticBatchRender, ShadowsAreDrawnOnlyForCastersWhoseShadowReachesTheView) {
    render->setStaticBatching(false);
    add(*ground, {0, -0.1f, 20});
    MeshRenderer* ahead = add(*box, {0, 1, 15});
    MeshRenderer* behind = add(*box, {0, 1, -3});
    struct Case {
        const char* what;
        glm::vec3 light;  // the way it travels
        bool behindCasts;
    };
    for (const Case& c :
         {Case{"sun behind: the shadow falls forward into view", {0, -0.3f, 1}, true},
          Case{"sun ahead: the shadow falls away behind", {0, -0.3f, -1}, false}}) {
        SCOPED_TRACE(c.what);
        sun->environment.sun.direction = c.light;
        draw();
        const int all = render->stats().shadowDrawCalls;
        behind->setEnabled(false);
        draw();
        const int without = render->stats().shadowDrawCalls;
        behind->setEnabled(true);
        EXPECT_EQ(all - without, c.behindCasts ? 1 : 0);
        // The ground and the box ahead cast into view either way.
        EXPECT_GE(without, 2);
    }
    ahead->setEnabled(false);
}

}  // namespace
}  // namespace engine
