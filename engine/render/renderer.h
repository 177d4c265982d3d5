#pragma once
// The forward renderer. It draws into the GL context that is current when
// it is created (the platform layer's window, or an OffscreenContext).
//
// A frame:
//   beginFrame(camera, environment)
//   submit(draw) / submitLight / submitParticles / submitTrail / submitUi, any order
//   endFrame():
//     1. sun shadow map around the camera (casters culled to the shadow box)
//     2. opaque draws, sorted by material and mesh, each lit by the sun and
//        its eight most relevant local lights
//     3. sky gradient behind everything
//     4. transparent draws back to front, then particles, then trails
//     5. multisample resolve and scale up to the output
//     6. UI quads at full output resolution
// After warm-up a frame allocates nothing: lists keep their capacity.

#include "engine/render/camera_settings.h"
#include "engine/render/draw_command.h"
#include "engine/render/environment.h"
#include "engine/render/local_light.h"
#include "engine/render/particle_batch.h"
#include "engine/render/quality_level.h"
#include "engine/render/render_stats.h"
#include "engine/render/scene_targets.h"
#include "engine/render/trail_ribbon.h"
#include "engine/render/ui_quad.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Image;
class Mesh;

struct RendererConfig {
    int qualityIndex = kDefaultQualityIndex;
    int msaaSamples = -1;          ///< -1 takes the quality level's; clamped to what GL offers
    float shadowDistance = 70.0f;  ///< m, side of the area around the camera that gets sun shadows
    SceneTargets sceneTargets = SceneTargets::Auto;  ///< where the scene is drawn (scene_targets.h)
};

class Renderer {
public:
    // Needs a current GL 3.3 core or GLES 3.0 context. nullptr and the
    // reason in `error` when the context is too old or a shader fails.
    static std::unique_ptr<Renderer> create(const RendererConfig& config, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where frames end up: a framebuffer of the current context (0 is the
    // window) of the given size in pixels.
    void setOutputFramebuffer(uint32_t framebuffer, int width, int height);
    // Or a colour target the renderer owns, for tests and screenshots.
    void setOffscreenOutput(int width, int height);
    int outputWidth() const;
    int outputHeight() const;

    void setQuality(int index);
    const QualityLevel& quality() const;
    int qualityIndex() const;
    void setMsaaSamples(int samples);  ///< -1 follows the quality level
    /// Samples a pixel of the scene is drawn with: what the quality or
    /// setMsaaSamples asks, as far as the driver can (some draw with one).
    int sceneSamples() const;
    /// Drawing through OpenGL ES, as on phones.
    bool gles() const;
    /// The scene's samples live in the GPU's tile memory when it multisamples.
    bool tileMultisample() const;
    void setShadowDistance(float metres);

    // Named shader globals: "_CurvatureX", "_CurvatureY", "_Dist" bend the
    // world (see shaders/common.glsl). Unknown names are kept and readable
    // but change nothing.
    void setGlobalFloat(std::string_view name, float value);
    float globalFloat(std::string_view name) const;

    void beginFrame(const CameraSettings& camera, const Environment& environment);
    void submit(const DrawCommand& draw);
    void submitLight(const LocalLight& light);
    void submitParticles(const ParticleBatch& batch);
    void submitTrail(const TrailRibbon& trail);
    void submitUi(const UiQuad& quad);
    /// A UI quad of any shape (turned elements, radial fills): four corners
    /// going round it (0-1-2 and 0-2-3 are its triangles), px from the top left.
    void submitUi(const UiCornerQuad& quad);
    void endFrame();

    const RenderStats& stats() const;

    // Reads the finished frame (output) into `image`, top row first. Empty
    // string on success.
    std::string readPixels(Image& image);

    // A phone may take the GL context away while the game is in the
    // background and hand it back as a new, empty one. contextLost() forgets
    // every GL object without touching GL (the old names mean nothing now);
    // contextRestored() builds the programs, buffers and targets again in
    // the context current then. Meshes, textures and the glyph atlas keep
    // their pixels and vertices on the CPU and upload again when next drawn.
    // False and the reason in `error` when the new context cannot serve.
    void contextLost();
    bool contextRestored(std::string& error);
    /// Moves on with every context loss, so that owners of meshes whose CPU
    /// copy was let go know to fill them again.
    uint64_t contextGeneration() const;
    /// Copies of one part that differ only in pose share a call (on by
    /// default); off draws each on its own, to measure other savings.
    void setInstancing(bool on);

    /// Makes the GPU copy of `mesh` now (GL must be current, as between
    /// beginFrame and endFrame); false when the mesh cannot be drawn.
    bool upload(const Mesh& mesh);
    /// Takes indices [first, first + count) out of the GPU copy of `mesh`,
    /// moving the later ones down, for an owner that let go of the mesh's
    /// CPU copy and shrinks its parts to match (Mesh::cutReleasedIndices).
    /// GL must be current. False, and nothing done, without a GPU copy of
    /// the mesh's revision that holds the range.
    bool cutIndices(const Mesh& mesh, uint32_t first, uint32_t count);

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
