/*
 * Gathers one frame's draws, lights, particles, trails and UI quads into lists, then hands them to
 * the GL passes. beginFrame empties the lists and fixes the camera matrices, frustum and shadow
 * choice; the submit calls use these to cull, measure distances and build vertices, and do nothing
 * outside a frame. endFrame closes the frame and runs the passes in order. The lists and settings
 * sit in one Impl, which also carries what must outlast a lost GL context, such as the output size
 * and the generation count.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

// Channels saturate at 0 and 1, so a bright colour cannot spill into the neighbouring byte. Orange
// (1, 0.5, 0, 1) becomes the bytes 255, 128, 0, 255, which is 0xFF0080FF.
uint32_t packColor(const Color& c) {
    auto u8 = [](float v) {
        // Never negative here, so adding a half and truncating rounds to nearest.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    // Little-endian RGBA in memory, read as normalised unsigned bytes.
    return u8(c.r) | (u8(c.g) << 8) | (u8(c.b) << 16) | (u8(c.a) << 24);
}

// The Renderer object is made only once GL setup has succeeded, so a caller never holds one that
// is half built.
std::unique_ptr<Renderer> Renderer::create(const RendererConfig& config, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    impl->qualityIndex =
        std::clamp(config.qualityIndex, 0, static_cast<int>(qualityLevels().size()) - 1);
    impl->msaaOverride = config.msaaSamples;
    impl->shadowDistance = std::max(config.shadowDistance, 1.0f);
    error = impl->initGl();
    if (!error.empty()) {
        // No Renderer exists yet whose destructor would do this, so what initGl made before it
        // failed is released here.
        impl->destroyGl();
        Log::error("Renderer: {0}", error);
        return nullptr;
    }
    // Reserve the frame lists so the first frames do not grow them piecemeal.
    impl->opaque.reserve(512);
    impl->transparent.reserve(128);
    impl->casters.reserve(512);
    impl->order.reserve(512);
    impl->lights.reserve(64);
    // Four vertices per particle: room for 4096 particles.
    impl->particleVertices.reserve(4096 * 4);
    impl->particleBatches.reserve(32);
    impl->trailVertices.reserve(2048);
    impl->trailBatches.reserve(32);
    impl->particleOrdered.reserve(4096 * 4);
    impl->trailOrdered.reserve(2048);
    impl->joinedDraws.reserve(32);
    impl->uiVertices.reserve(1024 * 4);
    impl->uiBatches.reserve(64);
    impl->globals.reserve(16);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
    impl_->destroyGl();
}

// The framebuffer stays the caller's. One other than 0 must be set again after a context loss,
// since its name belonged to the old context. Sizes are held at 1 or more.
void Renderer::setOutputFramebuffer(uint32_t framebuffer, int width, int height) {
    impl_->outputFbo = framebuffer;
    impl_->outputW = std::max(width, 1);
    impl_->outputH = std::max(height, 1);
    impl_->offscreenOutput = false;
    impl_->ensureOwnedOutput(0, 0);
}

void Renderer::setOffscreenOutput(int width, int height) {
    // Comes first, because the framebuffer name and size below are read back from the target it
    // prepares.
    impl_->ensureOwnedOutput(std::max(width, 1), std::max(height, 1));
    impl_->outputFbo = impl_->ownedOutput.fbo;
    impl_->outputW = impl_->ownedOutput.width;
    impl_->outputH = impl_->ownedOutput.height;
    impl_->offscreenOutput = true;
}

void Renderer::contextLost() {
    ++impl_->contextGeneration;
    // A loss in mid-frame abandons that frame: later submits and endFrame return at once until the
    // next beginFrame.
    impl_->inFrame = false;
    impl_->forgetGl();
    // Whatever was queued for deletion belonged to the old context too.
    impl_->releaseDead();
    Log::info("Renderer: GL context lost; its objects are forgotten");
}

bool Renderer::contextRestored(std::string& error) {
    Impl& m = *impl_;
    m.forgetGl();  // in case the loss was not reported first
    // A reported loss has already moved the count, so loss and restore together move it by two.
    // Compare generations for being different, not for a step of one.
    ++m.contextGeneration;
    error = m.initGl();
    if (!error.empty()) {
        Log::error("Renderer: the new GL context cannot be used: {0}", error);
        return false;
    }
    // The offscreen target went with the old context, so it is made again at the remembered size
    // and its new name replaces the stale one.
    if (m.offscreenOutput) {
        m.ensureOwnedOutput(m.outputW, m.outputH);
        m.outputFbo = m.ownedOutput.fbo;
    }
    Log::info("Renderer: GL objects rebuilt in the new context");
    return true;
}

void Renderer::setInstancing(bool on) {
    impl_->instancing = on;
}

uint64_t Renderer::contextGeneration() const {
    return impl_->contextGeneration;
}

bool Renderer::upload(const Mesh& mesh) {
    return impl_->gpuMesh(mesh) != nullptr;
}

bool Renderer::cutIndices(const Mesh& mesh, uint32_t first, uint32_t count) {
    return impl_->cutIndices(mesh, first, count);
}

int Renderer::outputWidth() const {
    return impl_->outputW;
}
int Renderer::outputHeight() const {
    return impl_->outputH;
}

// Takes hold where the level is next read: beginFrame decides on shadows, endFrame reads the
// resolution scale and shadow map size.
void Renderer::setQuality(int index) {
    impl_->qualityIndex = std::clamp(index, 0, static_cast<int>(qualityLevels().size()) - 1);
}
const QualityLevel& Renderer::quality() const {
    return qualityLevel(impl_->qualityIndex);
}
int Renderer::qualityIndex() const {
    return impl_->qualityIndex;
}
void Renderer::setMsaaSamples(int samples) {
    impl_->msaaOverride = samples;
}
void Renderer::setShadowDistance(float metres) {
    impl_->shadowDistance = std::max(metres, 1.0f);
}

void Renderer::setGlobalFloat(std::string_view name, float value) {
    Impl& m = *impl_;
    // The three curvature names are copied into a vector as well as stored by name below, so
    // globalFloat can read them back like any other.
    if (name == "_CurvatureX") m.curvature.x = value;
    if (name == "_CurvatureY") m.curvature.y = value;
    if (name == "_Dist") m.curvature.z = value;
    for (auto& [key, v] : m.globals) {
        if (key == name) {
            v = value;
            return;
        }
    }
    m.globals.emplace_back(std::string(name), value);
}

float Renderer::globalFloat(std::string_view name) const {
    for (const auto& [key, v] : impl_->globals) {
        if (key == name) return v;
    }
    // A name never set reads as zero, the same as one set to zero.
    return 0.0f;
}

void Renderer::beginFrame(const CameraSettings& camera, const Environment& environment) {
    Impl& m = *impl_;
    m.inFrame = true;
    m.camera = camera;
    m.environment = environment;
    m.opaque.clear();
    m.transparent.clear();
    m.casters.clear();
    m.lights.clear();
    m.particleVertices.clear();
    m.particleBatches.clear();
    m.trailVertices.clear();
    m.trailBatches.clear();
    m.uiVertices.clear();
    m.uiBatches.clear();
    // Counters restart here and not in endFrame, so stats() still describes the finished frame
    // until the next one begins.
    m.stats = RenderStats{};
    m.releaseDead();

    const glm::vec4& vp = camera.viewport;
    // The viewport's z and w are fractions of the output: 0.5 by 1 of 1920 × 1080 is 960 × 1080,
    // an aspect of about 0.89. The floor of 1 keeps an empty viewport from dividing by zero.
    const float w = std::max(vp.z * static_cast<float>(m.outputW), 1.0f);
    const float h = std::max(vp.w * static_cast<float>(m.outputH), 1.0f);
    m.aspect = w / h;
    m.view = cameraViewMatrix(camera);
    m.projection = cameraProjectionMatrix(camera, m.aspect);
    m.viewProjection = m.projection * m.view;
    // Taken from projection times view, the frustum is in world space, so submit can test world
    // bounds against it directly.
    m.frustum = Frustum::fromMatrix(m.viewProjection);
    // Settled once per frame: submit fills the caster list and endFrame runs the shadow pass by
    // this same flag, so the two agree even if the quality changes in between.
    m.shadowsThisFrame = quality().shadows && environment.sun.shadows;
    if (m.shadowsThisFrame) {
        m.computeShadowMatrix();
        m.computeShadowReceivers();
    }
}

void Renderer::submit(const DrawCommand& draw) {
    Impl& m = *impl_;
    if (!m.inFrame || !draw.mesh || !draw.material) return;
    // Counted before the empty check, so a part without indices shows up as submitted but not as
    // culled.
    ++m.stats.submittedDraws;
    const Submesh part = draw.mesh->submesh(draw.submesh);
    if (part.indexCount == 0) return;
    DrawItem item{draw, draw.mesh->bounds().transformed(draw.model), 0.0f};
    // Casters are kept before the camera tests, because something outside the view or the culling
    // mask can still throw a shadow into it.
    if (m.shadowsThisFrame && draw.castShadows && draw.material->blend == BlendMode::Opaque) {
        m.casters.push_back(item);
    }
    // The layer is checked first because shifting a 32-bit mask by 32 or more is undefined; such
    // layers count as outside the mask.
    const bool inMask = draw.layer < 32 && ((m.camera.cullingMask >> draw.layer) & 1u) != 0;
    if (!inMask || !m.frustum.isVisible(item.worldBounds)) {
        ++m.stats.culledDraws;
        return;
    }
    // Measured to the centre of the world box, one depth for the whole part. The caster copy above
    // keeps a distance of 0.
    item.distance = glm::length(item.worldBounds.center() - m.camera.position);
    (draw.material->blend == BlendMode::Opaque ? m.opaque : m.transparent).push_back(item);
}

void Renderer::submitLight(const LocalLight& light) {
    // Lights are not culled against the camera; chooseLights picks among them for a draw's box.
    if (!impl_->inFrame || light.range <= 0.0f || light.intensity <= 0.0f) return;
    impl_->lights.push_back(light);
}

void Renderer::submitParticles(const ParticleBatch& batch) {
    Impl& m = *impl_;
    if (!m.inFrame || batch.particles.empty()) return;
    BatchRange range;
    // Ranges count particles, not vertices: with 40 vertices already stored, this batch starts at
    // 10.
    range.first = static_cast<uint32_t>(m.particleVertices.size() / 4);
    range.count = static_cast<uint32_t>(batch.particles.size());
    range.blend = batch.blend == BlendMode::Opaque ? BlendMode::Alpha : batch.blend;
    range.texture = batch.texture;
    range.fog = batch.fog;
    glm::vec3 centre(0.0f);
    static constexpr glm::vec2 kCorners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Particle& p : batch.particles) {
        const uint32_t color = packColor(p.color);
        for (const glm::vec2& c : kCorners) {
            // All four vertices hold the particle's centre, with corner, size and rotation beside
            // it; the quad is not spread out here.
            m.particleVertices.push_back({p.position, glm::vec4(c, p.size, p.rotation), color});
        }
        centre += p.position;
    }
    // The whole batch gets one distance, from the mean position of its particles. The empty check
    // above keeps the divisor from being zero.
    centre /= static_cast<float>(batch.particles.size());
    range.distance = glm::length(centre - m.camera.position);
    m.particleBatches.push_back(range);
    m.stats.particles += static_cast<int>(range.count);
}

// Turns a line of points into a strip with two vertices per point, one on each side. Unlike
// particles, the range's first and count are in vertices.
void Renderer::submitTrail(const TrailRibbon& trail) {
    Impl& m = *impl_;
    const size_t n = trail.points.size();
    if (!m.inFrame || n < 2) return;
    BatchRange range;
    range.first = static_cast<uint32_t>(m.trailVertices.size());
    range.blend = trail.blend == BlendMode::Opaque ? BlendMode::Alpha : trail.blend;
    range.texture = trail.texture;
    range.fog = trail.fog;
    range.softEdges = trail.softEdges;
    const float life = std::max(trail.lifetime, 1e-4f);
    // Used until a point yields a usable direction, for instance when the first points coincide.
    glm::vec3 side(1.0f, 0.0f, 0.0f);
    glm::vec3 centre(0.0f);
    for (size_t i = 0; i < n; ++i) {
        const TrailPoint& p = trail.points[i];
        // Inner points take their direction from both neighbours, so point 1 of three uses point 2
        // minus point 0. The ends stand in for their absent neighbour.
        const glm::vec3 prev = trail.points[i == 0 ? 0 : i - 1].position;
        const glm::vec3 next = trail.points[i + 1 == n ? i : i + 1].position;
        const glm::vec3 tangent = next - prev;
        const glm::vec3 across = trail.faceCamera
                                     ? glm::cross(tangent, m.camera.position - p.position)
                                     : glm::cross(trail.normal, tangent);
        // Keep the last good side where the points bunch up or line up with the eye.
        if (glm::dot(across, across) > 1e-12f) side = glm::normalize(across);
        const float t = std::clamp(p.age / life, 0.0f, 1.0f);
        const uint32_t color =
            packColor(toColor(glm::mix(toVec4(trail.startColor), toVec4(trail.endColor), t)));
        // Runs from 0 at the first point to 1 at the last: five points give 0, 0.25, 0.5, 0.75, 1.
        // At least two points are needed, or this would divide by zero.
        const float v = static_cast<float>(i) / static_cast<float>(n - 1);
        const glm::vec3 half = side * (p.width * 0.5f);
        m.trailVertices.push_back({p.position - half, color, {0.0f, v}});
        m.trailVertices.push_back({p.position + half, color, {1.0f, v}});
        centre += p.position;
    }
    range.count = static_cast<uint32_t>(n * 2);
    range.distance = glm::length(centre / static_cast<float>(n) - m.camera.position);
    m.trailBatches.push_back(range);
}

void Renderer::submitUi(const UiQuad& q) {
    Impl& m = *impl_;
    if (!m.inFrame || q.size.x <= 0.0f || q.size.y <= 0.0f) return;
    const uint32_t color = packColor(q.color);
    const glm::vec2 a = q.position, b = q.position + q.size;
    m.uiVertices.push_back({{a.x, a.y}, {q.uv.x, q.uv.y}, color});
    m.uiVertices.push_back({{b.x, a.y}, {q.uv.z, q.uv.y}, color});
    m.uiVertices.push_back({{b.x, b.y}, {q.uv.z, q.uv.w}, color});
    m.uiVertices.push_back({{a.x, b.y}, {q.uv.x, q.uv.w}, color});
    // Only neighbours in submission order share a batch, which keeps overlapping quads in order:
    // textures A, A, B, A make three batches.
    if (m.uiBatches.empty() || m.uiBatches.back().texture != q.texture) {
        BatchRange range;
        // The quad's own index, so its four vertices must be in already: 12 vertices give index 2.
        range.first = static_cast<uint32_t>(m.uiVertices.size() / 4 - 1);
        range.texture = q.texture;
        m.uiBatches.push_back(range);
    }
    ++m.uiBatches.back().count;
    ++m.stats.uiQuads;
}

// Shares the vertex list and batches with the rectangle version, so both kinds join one batch when
// their textures match.
void Renderer::submitUi(const UiCornerQuad& q) {
    Impl& m = *impl_;
    if (!m.inFrame) return;
    const uint32_t color = packColor(q.color);
    for (int i = 0; i < 4; ++i) m.uiVertices.push_back({q.position[i], q.uv[i], color});
    if (m.uiBatches.empty() || m.uiBatches.back().texture != q.texture) {
        BatchRange range;
        range.first = static_cast<uint32_t>(m.uiVertices.size() / 4 - 1);
        range.texture = q.texture;
        m.uiBatches.push_back(range);
    }
    ++m.uiBatches.back().count;
    ++m.stats.uiQuads;
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    if (!m.inFrame) return;
    // Cleared before the passes, so a second endFrame without a beginFrame does nothing.
    m.inFrame = false;
    const QualityLevel& q = quality();
    // Only the scene is scaled: a 1920 wide output at 0.75 is drawn 1440 wide.
    const int sceneW =
        std::max(1, static_cast<int>(static_cast<float>(m.outputW) * q.resolutionScale));
    const int sceneH =
        std::max(1, static_cast<int>(static_cast<float>(m.outputH) * q.resolutionScale));
    m.ensureTargets(sceneW, sceneH, m.sceneSamples());
    m.ensureShadowMap(m.shadowsThisFrame ? q.shadowMapSize : 1);
    // The shadow map has to be filled before the scene reads it, and the UI comes after the scene
    // has reached the output, so it stays at full resolution and on top.
    if (m.shadowsThisFrame) m.shadowPass();
    m.scenePass();
    m.finishToOutput();
    m.drawUi();
    m.countGpuBytes(m.stats);
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

// Leaves indices into lights in chosenLights, strongest first, and returns how many are valid. The
// next call overwrites them.
int Renderer::Impl::chooseLights(const Aabb& bounds) {
    // Keep the strongest few by how much light reaches the nearest point of
    // the draw's box; a light whose range stops short is left out.
    const int limit = std::min(qualityLevel(qualityIndex).maxLocalLights, kMaxLightsPerDraw);
    std::array<float, kMaxLightsPerDraw> scores{};
    int count = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LocalLight& l = lights[i];
        const float d = bounds.distanceTo(l.position);
        if (d >= l.range) continue;
        // Falls from 1 at the light to 0 at its range and is then squared: intensity 2, range 10,
        // distance 5 gives 2 × 0.5 × 0.5 = 0.5.
        const float k = 1.0f - d / l.range;
        const float score = l.intensity * k * k;
        int slot = count;
        if (count < limit) {
            ++count;
        } else if (limit > 0 && score > scores[limit - 1]) {
            slot = limit - 1;
        } else {
            continue;
        }
        // Insertion sort. With a limit of 2 and scores 0.9 and 0.4, a new 0.6 takes the place of
        // 0.4 and stops behind 0.9. On equal scores the light submitted earlier stays ahead.
        while (slot > 0 && scores[slot - 1] < score) {
            scores[slot] = scores[slot - 1];
            chosenLights[slot] = chosenLights[slot - 1];
            --slot;
        }
        scores[slot] = score;
        chosenLights[slot] = static_cast<int>(i);
    }
    return count;
}

std::string Renderer::readPixels(Image& image) {
    return readFramebuffer(impl_->outputFbo, impl_->outputW, impl_->outputH, image);
}

}  // namespace engine
