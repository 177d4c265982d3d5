#pragma once
// Private to the renderer: its state, split between renderer.cpp (frame
// lists, culling, light choice, CPU geometry) and renderer_gl.cpp (GL
// objects and passes). GL names are plain integers so this stays free of
// GL headers.

#include "engine/render/aabb.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_vertex.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_targets.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Image;
class Mesh;
class Texture;

constexpr int kMaxLightsPerDraw = 8;
// Local lights one frame can light with: the lit shader's light block holds
// this many (three vec4 each, 6 KB, well inside GLES 3.0's 16 KB blocks).
constexpr int kMaxFrameLights = 128;
// Copies of one part drawn in one call; the lit and shadow vertex shaders
// size their matrix arrays to match.
constexpr int kMaxInstancesPerDraw = 16;

struct GpuMesh {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t revision = 0;
    size_t vertexBytes = 0, indexBytes = 0;
    bool valid = false;
    GpuVertexLayout layout;  ///< as the VAO reads the buffers
    uint32_t indexType = 0;  ///< GL_UNSIGNED_SHORT or GL_UNSIGNED_INT

    /// Byte offset of index `first` in the index buffer.
    const void* indexOffset(uint32_t first) const {
        return reinterpret_cast<const void*>(size_t{first} * layout.indexSize);
    }
};

struct GpuTexture {
    uint32_t id = 0;
    uint64_t revision = 0;
    size_t bytes = 0;  ///< all mip levels
};

struct DrawItem {
    DrawCommand cmd;
    Aabb worldBounds;
    float distance = 0.0f;  // m, camera to bounds centre
    // Slots in the frame's light block of the lights this draw is lit by,
    // strongest first, -1 past the last. Set before the lit passes.
    std::array<int16_t, kMaxLightsPerDraw> lightSlots{};
};

struct ParticleVertex {
    glm::vec3 center;
    glm::vec4 cornerSizeRotation;
    uint32_t color;
};

struct TrailVertex {
    glm::vec3 position;
    uint32_t color;
    glm::vec2 uv;
};

struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    uint32_t color;
};

struct BatchRange {
    uint32_t first = 0;  // quads (particles, UI) or vertices (trails)
    uint32_t count = 0;
    BlendMode blend = BlendMode::Alpha;
    const Texture* texture = nullptr;
    bool fog = true;
    bool softEdges = true;
    float distance = 0.0f;
};

struct LitUniforms {
    int model, normalMatrix, view, projection, shadowMatrix, shadowNormalOffset, curvature,
        texTransform;
    int baseColor, useVertexColor, texture, emission, unlit, specular, fogEnabled;
    int cameraPos, sunDir, sunColor, ambientSky, ambientGround, shadowStrength, shadowsOn,
        shadowMap, shadowTexel;
    int instanceLights, fogColor, fogRange;
};

struct RenderTarget {
    uint32_t fbo = 0, color = 0, depth = 0;
    uint32_t colorTexture = 0;  ///< instead of `color` on the texture path
    bool linear = false;        ///< the colour texture's filter
    int width = 0, height = 0, samples = 0;
};

struct Renderer::Impl {
    // Settings.
    RendererConfig config;
    int qualityIndex = kDefaultQualityIndex;
    uint64_t contextGeneration = 0;  ///< bumped by every context loss or restore
    int msaaOverride = -1;
    float shadowDistance = 70.0f;
    std::vector<std::pair<std::string, float>> globals;
    glm::vec3 curvature{0.0f};  // _CurvatureX, _CurvatureY, _Dist

    // GL objects.
    ShaderTarget target = ShaderTarget::Desktop;
    int maxSamples = 1;
    bool tileOffered = false;  ///< the context multisamples in tile memory
    GlProgram lit, shadow, sky, particle, trail, ui, present;
    LitUniforms litU{};
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<uint64_t> releasedMeshes, releasedTextures;
    // Mesh upload goes through these a slice at a time: a fixed size, so
    // neither a big level part nor denting a body allocates.
    std::vector<std::byte> stagingVertices;
    std::vector<uint16_t> stagingIndices;
    std::vector<uint8_t> stagingAlpha;  ///< an alpha-only texture's texels, reused
    uint32_t whiteTexture = 0;
    uint32_t emptyVao = 0;
    uint32_t particleVao = 0, particleVbo = 0;
    uint32_t trailVao = 0, trailVbo = 0;
    uint32_t uiVao = 0, uiVbo = 0;
    uint32_t quadIbo = 0;
    size_t quadIboQuads = 0, particleVboBytes = 0, trailVboBytes = 0, uiVboBytes = 0;
    uint32_t outputFbo = 0;
    int outputW = 0, outputH = 0;
    RenderTarget ownedOutput;  // when rendering offscreen
    bool offscreenOutput = false;
    RenderTarget scene;          // multisampled when samples > 1
    RenderTarget resolve;        // single-sampled copy of scene
    SceneTargetPlan sceneAsked;  ///< what `scene` was last made for
    SceneTargetPlan scenePlan;   ///< what `scene` is
    uint32_t shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    uint32_t lightBlock = 0;  ///< uniform buffer of the frame's local lights

    // Frame state.
    bool inFrame = false;
    CameraSettings camera;
    Environment environment;
    float aspect = 1.0f;
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    glm::mat4 lightViewProjection{1.0f};
    Frustum shadowReceivers;   ///< the camera's view volume as far as shadows reach
    float shadowFloor = 0.0f;  ///< m, the lowest height in that volume
    float shadowTexelWorld = 0.05f;
    bool shadowsThisFrame = false;
    bool instancing = true;
    Frustum frustum;
    std::vector<DrawItem> opaque, transparent, casters;
    std::vector<uint32_t> order;
    std::vector<LocalLight> lights;
    std::vector<ParticleVertex> particleVertices;
    std::vector<BatchRange> particleBatches;
    std::vector<TrailVertex> trailVertices;
    std::vector<BatchRange> trailBatches;
    // The batches above in drawing order, those alike joined into one draw.
    std::vector<ParticleVertex> particleOrdered;
    std::vector<TrailVertex> trailOrdered;
    std::vector<BatchRange> joinedDraws;
    std::vector<UiVertex> uiVertices;
    std::vector<BatchRange> uiBatches;
    RenderStats stats;
    std::array<int, kMaxLightsPerDraw> chosenLights{};
    std::vector<int16_t> lightSlotOf;  ///< per submitted light, its slot in the block or -1
    int frameLightCount = 0;
    std::array<glm::vec4, 3 * kMaxFrameLights> frameLights{};  ///< the block's contents
    std::array<glm::mat4, kMaxInstancesPerDraw> instanceModels{};
    std::array<glm::mat3, kMaxInstancesPerDraw> instanceNormals{};
    std::array<glm::ivec4, 2 * kMaxInstancesPerDraw> instanceLights{};  ///< lightSlots per copy

    // renderer_gl.cpp
    std::string initGl();
    void destroyGl();
    /// Drops every GL name without a GL call: the context they lived in is gone.
    void forgetGl();
    void releaseDead();
    const GpuMesh* gpuMesh(const Mesh& mesh);
    void uploadVertices(const Mesh& mesh, GpuMesh& g);
    void uploadIndices(const Mesh& mesh, GpuMesh& g);
    // renderer_index_cut.cpp
    bool cutIndices(const Mesh& mesh, uint32_t first, uint32_t count);
    /// Bytes of every buffer, texture and target held in GL now, into `out`.
    void countGpuBytes(RenderStats& out) const;
    uint32_t gpuTexture(const Texture* texture);
    void ensureTargets(int sceneW, int sceneH, int samples);
    void ensureShadowMap(int size);
    void ensureOwnedOutput(int width, int height);
    void computeShadowMatrix();
    void computeShadowReceivers();
    bool castsIntoView(const Aabb& worldBounds) const;
    void shadowPass();
    void scenePass();
    void drawLitList(const std::vector<DrawItem>& items, bool transparentPass);
    void drawParticles();
    void drawTrails();
    void finishToOutput();
    /// The texture path's finish: the scene texture drawn onto the output.
    void presentSceneTexture();
    void drawUi();
    int sceneSamples() const;

    // renderer.cpp
    int chooseLights(const Aabb& bounds);

    // renderer_lights.cpp
    /// Picks each lit draw's lights and sends the frame's light block.
    void chooseFrameLights();
    void assignLights(std::vector<DrawItem>& items);
};

uint32_t packColor(const Color& c);
// Makes `t`, which holds no GL objects, a colour texture and a depth
// renderbuffer; with tile samples both are multisampled in tile memory and
// the texture receives the resolve. Empty string when complete.
std::string makeTextureTarget(RenderTarget& t, int w, int h, const SceneTargetPlan& plan);
// Reads a framebuffer of the current context into `image`, top row first.
std::string readFramebuffer(uint32_t fbo, int width, int height, Image& image);

}  // namespace engine
