#include "engine/render/render_world.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_environment.h"
#include "engine/render/trail_renderer.h"

#include <algorithm>

namespace engine {
namespace {

using Global = RenderWorld::Global;

// Outside any world (set-up code on a thread before its world exists).
thread_local RenderWorld::Globals t_outsideGlobals;

// Its own type, so the slot is not shared with any other vector of globals.
struct WorldGlobals {
    RenderWorld::Globals values;
};

RenderWorld::Globals& currentGlobals() {
    World* w = World::current();
    return w ? RenderWorld::globals(*w) : t_outsideGlobals;
}

template <class T>
void dropDead(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Ref<T>& r) { return !r || r->destroyed(); }),
               list.end());
}

}  // namespace

RenderWorld::Globals& RenderWorld::globals(World& world) {
    return world.service<WorldGlobals>().values;
}

RenderWorld& RenderWorld::of(World& world) {
    if (RenderWorld* r = world.system<RenderWorld>()) return *r;
    RenderWorld& r = world.addSystem<RenderWorld>();
    r.world_ = &world;
    r.renderers_.reserve(256);
    r.cameras_.reserve(8);
    r.lights_.reserve(64);
    r.emitters_.reserve(32);
    r.trails_.reserve(32);
    r.frusta_.reserve(8);
    return r;
}

void RenderWorld::add(MeshRenderer& r) {
    renderers_.emplace_back(&r);
    allHidden_ = false;
    renderersAdded_ = true;
}
void RenderWorld::add(Camera& c) {
    cameras_.emplace_back(&c);
}
void RenderWorld::add(Light& l) {
    lights_.emplace_back(&l);
}
void RenderWorld::add(SceneEnvironment& e) {
    environments_.emplace_back(&e);
}
void RenderWorld::add(ParticleEmitter& e) {
    emitters_.emplace_back(&e);
}
void RenderWorld::add(TrailRenderer& t) {
    trails_.emplace_back(&t);
}

void RenderWorld::setStaticBatching(bool on) {
    staticBatching_ = on;
    renderersAdded_ = true;
    if (!on) batch_.clear();
}

void RenderWorld::setViewSize(int width, int height) {
    viewWidth_ = std::max(width, 1);
    viewHeight_ = std::max(height, 1);
}

float RenderWorld::aspect() const {
    return static_cast<float>(viewWidth_) / static_cast<float>(viewHeight_);
}

void RenderWorld::setGlobalFloat(std::string_view name, float value) {
    for (Global& g : currentGlobals())
        if (g.name == name) {
            g.value = value;
            return;
        }
    currentGlobals().push_back({std::string(name), value});
}

float RenderWorld::globalFloat(std::string_view name) {
    for (const Global& g : currentGlobals())
        if (g.name == name) return g.value;
    return 0.0f;
}

Camera* RenderWorld::mainCamera() const {
    for (const Ref<Camera>& c : cameras_)
        if (Camera* cam = c.get();
            cam && cam->isActiveAndEnabled() && cam->gameObject().compareTag("MainCamera"))
            return cam;
    return nullptr;
}

Camera* RenderWorld::drawingCamera() const {
    if (Camera* m = mainCamera()) return m;
    Camera* best = nullptr;
    for (const Ref<Camera>& c : cameras_)
        if (Camera* cam = c.get();
            cam && cam->isActiveAndEnabled() && (!best || cam->depth > best->depth))
            best = cam;
    return best;
}

bool RenderWorld::anyCameraOn() const {
    return std::any_of(cameras_.begin(), cameras_.end(), [](const Ref<Camera>& c) {
        const Camera* cam = c.get();
        return cam && cam->isActiveAndEnabled();
    });
}

void RenderWorld::prune() {
    // Only a destruction makes an entry dead, and every destruction counts
    // as a liveness change: a quiet world has nothing to drop.
    if (world_) {
        const uint64_t changes = world_->livenessChanges();
        if (changes == prunedLiveness_) return;
        prunedLiveness_ = changes;
    }
    dropDead(renderers_);
    dropDead(cameras_);
    dropDead(lights_);
    dropDead(environments_);
    dropDead(emitters_);
    dropDead(trails_);
}

const Environment& RenderWorld::environment() const {
    static const Environment kDefaultEnvironment;
    for (const Ref<SceneEnvironment>& e : environments_)
        if (e && e->isActiveAndEnabled()) return e->environment;
    return kDefaultEnvironment;
}

void RenderWorld::cull() {
    prune();
    if (renderer_) setViewSize(renderer_->outputWidth(), renderer_->outputHeight());
    frusta_.clear();
    for (const Ref<Camera>& c : cameras_)
        if (Camera* cam = c.get(); cam->isActiveAndEnabled())
            frusta_.emplace_back(cam->frustum(aspect()), cam->cullingMask.value);
    visibleCount_ = 0;
    if (frusta_.empty()) {
        // No camera renders (a headless run): nothing is seen, and once every
        // renderer says so there is nothing to do until one is added.
        if (!allHidden_)
            for (const Ref<MeshRenderer>& ref : renderers_) ref->setVisibleFromCulling(false);
        allHidden_ = true;
        ++culledFrames_;
        return;
    }
    allHidden_ = false;
    // With nothing to draw on, a mesh that no one has read yet (a forest, the
    // ground's triangles) counts as unseen: making it only to test its box
    // against the view would undo the point of making it late. Whatever the
    // game reads, a car's views and measured box among them, is made by that
    // read; a drawn frame makes everything here, before it draws.
    const bool drawing = renderer_ != nullptr;
    for (const Ref<MeshRenderer>& ref : renderers_) {
        MeshRenderer& r = *ref;
        bool seen = false;
        if (r.isActiveAndEnabled() && r.mesh && (drawing || r.mesh->meshMade())) {
            const Aabb box = r.worldBounds();
            const uint32_t layerBit = 1u << (r.gameObject().layer() & 31);
            for (const auto& [frustum, mask] : frusta_)
                if ((mask & layerBit) != 0 && !box.empty() && frustum.isVisible(box)) {
                    seen = true;
                    break;
                }
        }
        r.setVisibleFromCulling(seen);
        visibleCount_ += seen ? 1 : 0;
    }
    ++culledFrames_;
}

void RenderWorld::draw() {
    Renderer& out = *renderer_;
    // With no camera the frame still shows the sky rather than an old picture.
    const Camera* camera = drawingCamera();
    static const CameraSettings kNoCamera;
    for (const Global& g : currentGlobals()) out.setGlobalFloat(g.name, g.value);

    out.beginFrame(camera ? camera->settings() : kNoCamera, environment());
    if (staticBatching_) {
        if (&out != batchRenderer_ || out.contextGeneration() != batchContext_) {
            // Another renderer or a new GL context: the vertices let go
            // after upload are needed again.
            batch_.rebuildAll();
            batchRenderer_ = &out;
            batchContext_ = out.contextGeneration();
        }
        batch_.update(renderers_, renderersAdded_, &out, !keepMergedCopies_);
        renderersAdded_ = false;
        for (const std::unique_ptr<StaticBatch::Part>& p : batch_.parts()) {
            // The GPU holds a merged mesh from now on; its CPU copy is tens
            // of megabytes for a level and can be rebuilt from the members.
            if (keepMergedCopies_ || p->indexCount == 0) continue;
            if (!p->mesh.cpuReleased() && out.upload(p->mesh)) p->mesh.releaseCpuCopy();
        }
        // So do the still members' own meshes that a recipe can make again.
        if (!keepMergedCopies_ && !keepMemberMeshes_) batch_.releaseSources(renderers_);
        for (const std::unique_ptr<StaticBatch::Part>& p : batch_.parts()) {
            DrawCommand d;
            if (p->indexCount == 0 || !p->pose(d.model)) continue;
            d.mesh = &p->mesh;
            if (const Mesh* own = batch_.ownMeshOf(*p, d.model)) d.mesh = own;
            d.material = &p->material->material();
            d.layer = p->layer;
            d.castShadows = p->castShadows;
            d.receiveShadows = p->receiveShadows;
            out.submit(d);
        }
    }
    for (const Ref<MeshRenderer>& ref : renderers_) {
        const MeshRenderer& r = *ref;
        const MeshAsset* asset = r.mesh.get();
        if (!asset || !r.isActiveAndEnabled() || r.inStaticBatch()) continue;
        DrawCommand d;
        d.mesh = &asset->mesh();
        d.model = r.transform().localToWorld();
        d.properties = r.hasProperties() ? &r.properties() : nullptr;
        d.layer = static_cast<uint32_t>(r.gameObject().layer());
        d.castShadows = r.castShadows;
        d.receiveShadows = r.receiveShadows;
        for (uint32_t s = 0; s < d.mesh->submeshCount(); ++s) {
            d.submesh = s;
            d.material = r.materialFor(s);
            out.submit(d);
        }
    }
    for (const Ref<Light>& l : lights_)
        if (l->isActiveAndEnabled()) out.submitLight(l->toLocalLight());
    for (const Ref<ParticleEmitter>& e : emitters_)
        if (e->isActiveAndEnabled()) out.submitParticles(e->batch());
    for (const Ref<TrailRenderer>& t : trails_)
        if (t->isActiveAndEnabled()) out.submitTrail(t->ribbon());
    if (overlay_) overlay_(out);
    out.endFrame();
    stats_ = out.stats();
}

void RenderWorld::render(World&) {
    cull();
    if (renderer_) draw();
}

}  // namespace engine
