#pragma once
// The render side of a world. Each frame, after the frame-end hooks:
//   1. drop components that were destroyed since the last frame
//   2. cull every mesh renderer against every enabled camera's frustum (CPU
//      only, so this also runs headless and MeshRenderer::isVisible works
//      in tests)
//   3. with a Renderer attached: begin a frame through the main camera,
//      bring the merged still geometry up to date (StaticBatch) and submit
//      its parts, then every other renderer's submeshes, the lights, one
//      particle batch per emitter and one ribbon per trail, then the
//      overlay, and end the frame
// The lists keep their capacity, so a running scene allocates nothing here.

#include "engine/core/object.h"
#include "engine/core/world_system.h"
#include "engine/render/frustum.h"
#include "engine/render/render_stats.h"
#include "engine/render/static_batch.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Camera;
struct Environment;
class Light;
class MeshRenderer;
class ParticleEmitter;
class Renderer;
class SceneEnvironment;
class TrailRenderer;
class World;

class RenderWorld : public WorldSystem {
public:
    /// The world's render system, added on first use.
    static RenderWorld& of(World& world);

    /// Draws through `renderer` from the next frame on (not owned); null stops drawing.
    void attachRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    /// px; the cameras' aspect when no renderer is attached (headless: 1920 × 1080).
    void setViewSize(int width, int height);
    float aspect() const;

    /// Shader globals of the current world ("_CurvatureX", "_CurvatureY", "_Dist").
    static void setGlobalFloat(std::string_view name, float value);
    static float globalFloat(std::string_view name);
    /// Shader globals of one world.
    struct Global {
        std::string name;
        float value;
    };
    using Globals = std::vector<Global>;
    static Globals& globals(World& world);

    /// Drawn after the 3D scene each rendered frame (the UI's batch).
    void setOverlay(std::function<void(Renderer&)> overlay) { overlay_ = std::move(overlay); }

    /// The enabled camera tagged "MainCamera"; without one, the enabled camera
    /// with the highest depth; null when no camera is enabled.
    Camera* mainCamera() const;
    Camera* drawingCamera() const;
    /// An enabled camera exists: something may be looked at. Without one
    /// (a headless run) effects can skip making what no one would see.
    bool anyCameraOn() const;
    /// The first enabled scene environment's, or the defaults without one.
    const Environment& environment() const;

    /// Merging the level's still geometry into cells (on by default). Off,
    /// every renderer draws on its own again.
    void setStaticBatching(bool on);
    bool staticBatching() const { return staticBatching_; }
    const StaticBatch& staticBatch() const { return batch_; }
    /// Keeps the merged meshes' vertices on the CPU after upload, and their
    /// members' meshes (by default they are let go, and rebuilt and made
    /// again when a new context needs them; see StaticBatch::releaseSources).
    void setKeepMergedCopies(bool keep) { keepMergedCopies_ = keep; }
    /// Keeps only the members' meshes (the merged ones still go): to
    /// measure what letting them go saves.
    void setKeepMemberMeshes(bool keep) { keepMemberMeshes_ = keep; }

    /// Culls now, without drawing (the frame does this by itself).
    void cull();
    uint64_t culledFrames() const { return culledFrames_; }
    /// Of the last drawn frame; zero when nothing was drawn.
    const RenderStats& stats() const { return stats_; }
    int visibleRenderers() const { return visibleCount_; }

    // Bookkeeping: components register themselves when created.
    void add(MeshRenderer& r);
    void add(Camera& c);
    void add(Light& l);
    void add(SceneEnvironment& e);
    void add(ParticleEmitter& e);
    void add(TrailRenderer& t);

    void render(World& world) override;

private:
    void prune();
    void draw();

    Renderer* renderer_ = nullptr;
    const World* world_ = nullptr;            ///< the world it renders, for its liveness count
    uint64_t prunedLiveness_ = ~uint64_t{0};  ///< that count at the last prune
    int viewWidth_ = 1920, viewHeight_ = 1080;
    std::function<void(Renderer&)> overlay_;
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<SceneEnvironment>> environments_;
    std::vector<Ref<ParticleEmitter>> emitters_;
    std::vector<Ref<TrailRenderer>> trails_;
    std::vector<std::pair<Frustum, uint32_t>> frusta_;  ///< per enabled camera, with its mask
    RenderStats stats_;
    uint64_t culledFrames_ = 0;
    int visibleCount_ = 0;
    bool allHidden_ = false;  ///< every renderer was last culled as unseen, with no camera
    StaticBatch batch_;
    bool staticBatching_ = true;
    bool renderersAdded_ = true;  ///< since the batch last looked for newcomers
    bool keepMergedCopies_ = false;
    bool keepMemberMeshes_ = false;
    const Renderer* batchRenderer_ = nullptr;  ///< the merged meshes were uploaded for
    uint64_t batchContext_ = 0;                ///< its context generation then
};

}  // namespace engine
