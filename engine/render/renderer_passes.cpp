// The passes of Renderer::endFrame, in order: shadow map, opaque, sky,
// transparent, particles, trails, resolve to output, UI.

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/property_block.h"
#include "engine/render/renderer_impl.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Grows a stream buffer only when a frame needs more than any before it.
void stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    // The buffer object keeps its name when its storage is replaced, so vertex arrays that point
    // at it stay valid. With 64 KB held, a frame of 70 KB grows it to 128 KB, while one of 200 KB
    // gets exactly 200 KB.
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Makes the shared index buffer cover at least `needed` quads. The pattern depends only on a
// quad's position, so particles and UI can read the same indices over their own vertices. Quad 1,
// for example, is vertices 4 to 7 and gets 4, 5, 6, 4, 6, 7.
void ensureQuadIndices(GLuint ibo, size_t& quads, size_t needed) {
    if (needed <= quads) return;
    // Growth at least doubles, starting at 1024 quads: with 1024 held and 1500 needed, 2048 are
    // built. The indices are written again from quad 0, because glBufferData throws the old
    // contents away.
    const size_t count = std::max(needed, std::max<size_t>(quads * 2, 1024));
    std::vector<uint32_t> idx(count * 6);
    for (size_t q = 0; q < count; ++q) {
        const uint32_t b = static_cast<uint32_t>(q * 4);
        const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(tri, tri + 6, idx.begin() + static_cast<ptrdiff_t>(q * 6));
    }
    // The element buffer binding belongs to the bound vertex array. Without this unbind, the next
    // line would change the index buffer of whichever vertex array was last in use. Callers
    // therefore bind their own vertex array after this call, not before.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    quads = count;
}

// Sets blending for one draw; a mode that is neither Opaque nor Additive blends as ordinary alpha.
// `premultiplied` matters for Additive alone: there the source factor becomes one, so that a
// colour already scaled by its alpha is not scaled a second time.
void setBlend(BlendMode mode, bool premultiplied) {
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    if (mode == BlendMode::Additive) {
        glBlendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// How far along the view the camera's volume is taken for shadow
// receivers, as a share of the shadow distance: the shadow square's far
// corners lie about 0.94 of it away.
constexpr float kShadowSliceReach = 1.1f;
// m, added round the receivers for the normal offset and the soft edge.
constexpr float kShadowReceiverMargin = 1.0f;

// Batches that draw alike can share one call once they lie side by side.
bool drawsAlike(const BatchRange& a, const BatchRange& b) {
    // These are the fields that the particle and trail loops turn into blend state, uniforms or a
    // texture. A new per-batch setting has to be compared here too, or a joined call would draw
    // later batches with the first one's value.
    return a.blend == b.blend && a.texture == b.texture && a.fog == b.fog &&
           a.softEdges == b.softEdges;
}

// Unit vector from the scene to the sun, the reverse of the way its light travels. A direction of
// almost no length cannot be normalised and counts as a sun straight overhead.
glm::vec3 towardsSun(const SunLight& sun) {
    const float len = glm::length(sun.direction);
    return len > 1e-6f ? -sun.direction / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

// The colour a draw ends up with: the block's if it overrides colour, otherwise the material's.
// drawLitList makes the same choice when it sets the uniform, so the two must stay in step or
// draws of different colours could be joined.
Color effectiveBase(const DrawCommand& c) {
    const PropertyBlock* pb = c.properties;
    return pb && pb->overrideColor ? pb->color : c.material->baseColor;
}

Color effectiveEmission(const DrawCommand& c) {
    const PropertyBlock* pb = c.properties;
    return pb && pb->overrideEmission ? pb->emission : c.material->emission;
}

// Two draws of one part that differ only in pose can share a call.
bool drawnAlike(const DrawCommand& a, const DrawCommand& b) {
    // A material is compared by address, which covers its texture, blending and culling at once.
    // receiveShadows is a uniform set once per call, so copies that differ in it cannot share one.
    if (a.mesh != b.mesh || a.submesh != b.submesh || a.material != b.material ||
        a.receiveShadows != b.receiveShadows) {
        return false;
    }
    // Different blocks may still give the same look, so the resulting colours are compared rather
    // than the pointers. Emission's alpha is left out because only its rgb reaches the shader.
    if (a.properties == b.properties) return true;
    const Color ba = effectiveBase(a), bb = effectiveBase(b);
    const Color ea = effectiveEmission(a), eb = effectiveEmission(b);
    return ba.r == bb.r && ba.g == bb.g && ba.b == bb.b && ba.a == bb.a && ea.r == eb.r &&
           ea.g == eb.g && ea.b == eb.b;
}

}  // namespace

// Sets lightViewProjection and shadowTexelWorld. shadowPass draws and culls with the matrix, and
// scenePass samples the map through it, so both must see the same value within a frame.
void Renderer::Impl::computeShadowMatrix() {
    // A square around the ground ahead of the camera, seen from the sun,
    // moved in whole texels so shadow edges do not crawl as the camera moves.
    const float half = shadowDistance * 0.5f;
    glm::vec3 forward = cameraForward(camera);
    // Only the heading counts, so looking up or down does not slide the square. A camera looking
    // straight down has no heading left and falls back to +z.
    forward.y = 0.0f;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    // The centre lies 0.3 of the shadow distance ahead. With 100 m that is 30 m, and the square
    // reaches 50 m to each side of it, so some ground behind the camera is kept as well.
    const glm::vec3 centre = camera.position + forward * (half * 0.6f);
    const glm::vec3 toSun = towardsSun(environment.sun);
    // lookAt needs an up vector that is not parallel to the view direction, so a sun almost
    // overhead switches from y to z.
    const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands 1.5 shadow distances towards the sun and the depth range is 3, which puts the
    // centre in the middle. Tall casters between the sun and the square thus still fall inside the
    // range.
    const float depth = shadowDistance * 3.0f;
    const glm::mat4 lightView = glm::lookAt(centre + toSun * depth * 0.5f, centre, up);
    const glm::mat4 lightProj = glm::ortho(-half, half, -half, half, 0.0f, depth);
    glm::mat4 vp = lightProj * lightView;
    const int size = std::max(qualityLevel(qualityIndex).shadowMapSize, 1);
    // The world origin serves as a fixed point for the snapping. Clip space is 2 wide over `size`
    // texels, so multiplying by size / 2 gives texels: at 2048, x = 0.30005 is 307.25 texels, is
    // rounded to 307, and the whole projection shifts by that quarter texel. Depth is left as it
    // was.
    const glm::vec4 origin = vp * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const float texels = static_cast<float>(size) * 0.5f;
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * texels) / texels;
    vp = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * vp;
    lightViewProjection = vp;
    // World width of one texel: 100 m over 2048 texels is about 0.049 m. scenePass scales the
    // normal offset by it.
    shadowTexelWorld = 2.0f * half / static_cast<float>(size);
}

// Prepares shadowReceivers and shadowFloor, which castsIntoView reads, so this has to run before
// shadowPass. It needs the frame's view matrix, aspect and curvature to be set already.
void Renderer::Impl::computeShadowReceivers() {
    // What the camera sees of the shadowed area: its view volume up to the
    // shadow's reach, widened for the curved world, which draws far things
    // away from where they are lit.
    CameraSettings slice = camera;
    // The slice ends at the camera's far plane or a little past the shadow distance, whichever is
    // nearer. The lower bound keeps far beyond near, since a projection with the two equal cannot
    // be inverted below.
    slice.farClip = std::max(std::min(camera.farClip, shadowDistance * kShadowSliceReach),
                             camera.nearClip * 1.01f);
    // The bend grows with the square of the distance past curvature.z. With a curvature of length
    // 0.001 starting at 20 m and a far plane at 120 m, it is 0.001 * 100 * 100 = 10 m.
    const float bend = glm::length(glm::vec2(curvature)) *
                       std::pow(std::max(slice.farClip - curvature.z, 0.0f), 2.0f);
    const glm::mat4 sliceProjection = cameraProjectionMatrix(slice, aspect);
    shadowReceivers = Frustum::fromMatrix(sliceProjection * view);
    shadowReceivers.widen(bend + kShadowReceiverMargin);
    const glm::mat4 toWorld = glm::inverse(sliceProjection * view);
    shadowFloor = std::numeric_limits<float>::max();
    // The three low bits of i pick the sign of x, y and z, which walks the eight corners of the
    // clip cube. Undoing a perspective projection leaves w different from 1, hence the division
    // before heights are compared.
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f,
                               (i & 4) ? 1.0f : -1.0f, 1.0f);
        const glm::vec4 world = toWorld * corner;
        shadowFloor = std::min(shadowFloor, world.y / world.w);
    }
    // Lowered by the same amount the frustum was widened, so that both tests agree on how far
    // receivers reach.
    shadowFloor -= bend + kShadowReceiverMargin;
}

// A conservative test: it may keep a caster whose shadow is not seen, which costs a draw, but
// dropping one that is seen would make its shadow vanish. It relies on the results of
// computeShadowReceivers.
bool Renderer::Impl::castsIntoView(const Aabb& worldBounds) const {
    // The caster's box swept away from the sun down to the lowest point the
    // camera sees: its shadow can only fall inside that.
    const glm::vec3 along = -towardsSun(environment.sun);
    if (along.y > -1e-3f) return true;  // a sun at the horizon throws endless shadows
    // Moving by drop / -along.y along the light lowers the box by exactly `drop`. With light going
    // (-0.6, -0.8, 0), a top at 10 and a floor at -2, drop is 12, the factor 15 and the shift (-9,
    // -12, 0). A box wholly below the floor is not moved.
    const float drop = std::max(worldBounds.max.y - shadowFloor, 0.0f);
    Aabb swept = worldBounds;
    swept.grow(worldBounds.min + along * (drop / -along.y));
    swept.grow(worldBounds.max + along * (drop / -along.y));
    return shadowReceivers.isVisible(swept);
}

// Draws the casters' depth in two stages of joining. Neighbouring index ranges of one mesh at one
// pose grow into a run; flush then adds the finished run to a batch as one copy, and drawBatch
// sends the batch once the next run does not fit it.
void Renderer::Impl::shadowPass() {
    const Frustum lightFrustum = Frustum::fromMatrix(lightViewProjection);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Low-poly casters are closed, but wheels and thin props are not:
    // render both sides and push depth back a little instead of culling.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow.use();
    glUniformMatrix4fv(shadow.uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    const int modelLoc = shadow.uniform("uModel");
    // Depth does not depend on drawing order, so casters are grouped by
    // mesh and pose: the parts of one mesh that follow each other in its
    // index list go in one call, and the same range of the same mesh at
    // other poses (a car's wheels) goes in that call as further copies.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.cmd.mesh->id() != b.cmd.mesh->id()) return a.cmd.mesh->id() < b.cmd.mesh->id();
        // Poses by their bit patterns: a strict order whatever the floats
        // hold, with equal poses side by side.
        const auto bits = [](const glm::mat4& m) {
            std::array<std::uint32_t, 16> b;
            std::memcpy(b.data(), glm::value_ptr(m), sizeof b);
            return b;
        };
        if (const auto pa = bits(a.cmd.model), pb = bits(b.cmd.model); pa != pb) return pa < pb;
        return a.cmd.submesh < b.cmd.submesh;
    });
    // `run` points into casters, so that list must not change while the loop below is going. A
    // null run means nothing is waiting to be flushed.
    const DrawItem* run = nullptr;
    const GpuMesh* runMesh = nullptr;
    Submesh runRange;
    const GpuMesh* batchMesh = nullptr;
    Submesh batchRange;
    int copies = 0;
    auto drawBatch = [&] {
        if (copies == 0) return;
        // One matrix per copy goes to the uModel array, starting at element 0. The copies are then
        // drawn by a single call and counted as one, while their triangles count in full: 36
        // indices in 4 copies add 48.
        glUniformMatrix4fv(modelLoc, copies, GL_FALSE, glm::value_ptr(instanceModels[0]));
        glBindVertexArray(batchMesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(batchRange.indexCount),
                                batchMesh->indexType, batchMesh->indexOffset(batchRange.indexStart),
                                copies);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += int64_t{batchRange.indexCount / 3} * copies;
        copies = 0;
    };
    auto flush = [&] {
        if (!run) return;
        // A run joins only if it has the same mesh and the very same index range as the batch. A
        // full batch is drawn first, which keeps the index into instanceModels below
        // kMaxInstancesPerDraw; without instancing each run becomes its own call.
        const bool joins = instancing && copies > 0 && copies < kMaxInstancesPerDraw &&
                           batchMesh == runMesh && batchRange.indexStart == runRange.indexStart &&
                           batchRange.indexCount == runRange.indexCount;
        if (!joins) {
            drawBatch();
            batchMesh = runMesh;
            batchRange = runRange;
        }
        instanceModels[static_cast<size_t>(copies++)] = run->cmd.model;
        run = nullptr;
    };
    for (const DrawItem& item : casters) {
        if (!lightFrustum.isVisible(item.worldBounds) || !castsIntoView(item.worldBounds)) continue;
        const GpuMesh* g = gpuMesh(*item.cmd.mesh);
        if (!g) continue;
        const Submesh part = item.cmd.mesh->submesh(item.cmd.submesh);
        // The sort put submeshes of one pose in order, so a part that starts where the run ends
        // simply extends it: indices 0 to 299 followed by 300 to 419 become one range of 420. A
        // culled part in between leaves a gap and starts a new run.
        if (run && run->cmd.mesh == item.cmd.mesh && run->cmd.model == item.cmd.model &&
            runRange.indexStart + runRange.indexCount == part.indexStart) {
            runRange.indexCount += part.indexCount;
            continue;
        }
        flush();
        run = &item;
        runMesh = g;
        runRange = part;
    }
    // The order matters: flush moves the last run into a batch, and drawBatch sends that batch.
    // The other way round, the last run would never be drawn.
    flush();
    drawBatch();
    // Left on, the offset would also push back the surfaces of the scene pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Fills the scene target. Light slots are chosen before the lists are sorted, which works because
// each DrawItem carries its slots with it. Opaque draws lay down the depth that the sky and the
// blended draws are then tested against.
void Renderer::Impl::scenePass() {
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    const Color clear =
        camera.clear == CameraClear::Sky ? environment.sky.horizon : camera.clearColor;
    // Clearing obeys the scissor box and the depth write mask, so both are reset first. It ignores
    // the viewport: the whole target is cleared even if the camera covers only part of it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::vec4& vp = camera.viewport;
    // The viewport is given in shares of the target: (0.5, 0, 0.5, 1) on 1280 by 720 is the right
    // half, 640 by 720 from x = 640. Width and height are kept to at least one pixel.
    glViewport(static_cast<GLint>(vp.x * static_cast<float>(scene.width)),
               static_cast<GLint>(vp.y * static_cast<float>(scene.height)),
               std::max(1, static_cast<GLsizei>(vp.z * static_cast<float>(scene.width))),
               std::max(1, static_cast<GLsizei>(vp.w * static_cast<float>(scene.height))));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Indices wind clockwise seen from outside (see Mesh).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // Frame-wide lit uniforms.
    const SunLight& sun = environment.sun;
    const Fog& fog = environment.fog;
    lit.use();
    const LitUniforms& u = litU;
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
    // Moves clip coordinates from -1..1 to the 0..1 of texture lookups and stored depth: -1
    // becomes 0 and 1 becomes 1.
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(bias * lightViewProjection));
    glUniform1f(u.shadowNormalOffset, shadowTexelWorld * 1.5f);
    glUniform3fv(u.curvature, 1, glm::value_ptr(curvature));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(camera.position));
    const glm::vec3 toSun = towardsSun(sun);
    glUniform3fv(u.sunDir, 1, glm::value_ptr(toSun));
    const glm::vec3 sunColor = rgbOf(sun.color) * sun.intensity;
    glUniform3fv(u.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(u.ambientSky, 1, glm::value_ptr(rgbOf(sun.ambientSky)));
    glUniform3fv(u.ambientGround, 1, glm::value_ptr(rgbOf(sun.ambientGround)));
    // A strength of 0 stands for a frame without a shadow pass, whose map may hold nothing
    // current.
    glUniform1f(u.shadowStrength,
                shadowsThisFrame ? std::clamp(sun.shadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform2f(u.shadowTexel, 1.0f / static_cast<float>(shadowSize),
                1.0f / static_cast<float>(shadowSize));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(rgbOf(fog.color)));
    glUniform2f(u.fogRange, fog.start, fog.end);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Later texture binds do not choose a unit, so unit 0 must be active again here; otherwise the
    // first material's texture would replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    chooseFrameLights();

    // Opaque: group by material, then mesh, to keep state changes down.
    glDisable(GL_BLEND);
    // drawLitList joins only items that follow each other, so this order decides how many calls
    // are saved as well as how many state changes.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.cmd.material != b.cmd.material) return a.cmd.material < b.cmd.material;
        if (a.cmd.mesh->id() != b.cmd.mesh->id()) return a.cmd.mesh->id() < b.cmd.mesh->id();
        // Near to far, so nearer copies hide what lies behind them; copies
        // of one part still follow each other and share a call.
        return a.distance < b.distance;
    });
    drawLitList(opaque, false);

    if (camera.clear == CameraClear::Sky) {
        const SkyGradient& s = environment.sky;
        sky.use();
        const glm::mat4 inv = glm::inverse(viewProjection);
        glUniformMatrix4fv(sky.uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3fv(sky.uniform("uCameraPos"), 1, glm::value_ptr(camera.position));
        glUniform3fv(sky.uniform("uSkyTop"), 1, glm::value_ptr(rgbOf(s.top)));
        glUniform3fv(sky.uniform("uSkyHorizon"), 1, glm::value_ptr(rgbOf(s.horizon)));
        glUniform3fv(sky.uniform("uSkyBottom"), 1, glm::value_ptr(rgbOf(s.bottom)));
        glUniform3fv(sky.uniform("uSunDir"), 1, glm::value_ptr(toSun));
        glUniform3fv(sky.uniform("uSunColor"), 1, glm::value_ptr(sunColor));
        glUniform1f(sky.uniform("uSunDisc"), s.sunDiscSize);
        // The sky leaves depth untouched, so the opaque surfaces stay the reference for what is
        // drawn after it.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
    }

    // Transparent: far to near, no depth writes.
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    // Writes stay off through particles and trails too, so blended surfaces do not hide each
    // other. Depth testing remains on, and opaque surfaces still cover them.
    glDepthMask(GL_FALSE);
    if (!transparent.empty()) {
        // The sky may have made its own program current. The frame-wide uniforms need no second
        // upload, as a program keeps its values.
        lit.use();
        drawLitList(transparent, true);
    }
    drawParticles();
    drawTrails();
    // Depth writes must be back on for later passes, since the mask also blocks depth clears.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Draws a list in the order given, joining neighbours that look alike into instanced calls. The
// lit program must be in use and the light slots assigned. For the opaque list the caller has
// already turned blending off; the transparent list sets it per material.
void Renderer::Impl::drawLitList(const std::vector<DrawItem>& items, bool transparentPass) {
    const LitUniforms& u = litU;
    const Material* current = nullptr;
    const PropertyBlock* currentBlock = nullptr;
    bool first = true;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const DrawCommand& cmd = item.cmd;
        const GpuMesh* g = gpuMesh(*cmd.mesh);
        if (!g) continue;
        const Material& mat = *cmd.material;
        // Material state is sent again only when the material or block pointer changes. Copies
        // joined below may come with other blocks of equal values; the pointers kept are those of
        // the call's first item, so at worst the same values are sent again.
        if (first || cmd.material != current || cmd.properties != currentBlock) {
            first = false;
            current = cmd.material;
            currentBlock = cmd.properties;
            const PropertyBlock* pb = cmd.properties;
            const Color base = pb && pb->overrideColor ? pb->color : mat.baseColor;
            const Color emission = pb && pb->overrideEmission ? pb->emission : mat.emission;
            glUniform4f(u.baseColor, base.r, base.g, base.b, base.a);
            glUniform3fv(u.emission, 1, glm::value_ptr(rgbOf(emission)));
            glUniform1f(u.useVertexColor, mat.useVertexColor ? 1.0f : 0.0f);
            glUniform1f(u.unlit, mat.unlit ? 1.0f : 0.0f);
            glUniform1f(u.specular, mat.specular);
            glUniform1f(u.fogEnabled, mat.fog && environment.fog.enabled ? 1.0f : 0.0f);
            glUniform4f(u.texTransform, mat.textureOffset.x, mat.textureOffset.y,
                        mat.textureScale.x, mat.textureScale.y);
            glBindTexture(GL_TEXTURE_2D, gpuTexture(mat.texture));
            if (mat.doubleSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
            }
            if (transparentPass) setBlend(mat.blend, false);
        }
        // Shadow reception belongs to the command, not the material, so it is set even where the
        // material state above was kept.
        glUniform1f(u.shadowsOn, shadowsThisFrame && cmd.receiveShadows ? 1.0f : 0.0f);
        // The same part drawn alike further on (a car's wheels, its lamps,
        // street lamps lit by different neighbours) goes in this call as
        // more copies, each with its own pose and its own lights.
        int copies = 0;
        // The loop moves i on to the last item it took, and the outer loop steps past it. If items
        // 5, 6 and 7 are alike, it ends with i at 7 and three copies. The limit is checked before
        // going on, so n stays inside the instance arrays.
        for (;;) {
            const DrawItem& at = items[i];
            const auto n = static_cast<size_t>(copies);
            instanceModels[n] = at.cmd.model;
            // The inverse transpose keeps normals at right angles to surfaces under uneven
            // scaling: a part stretched by 2 along x has its normals' x halved.
            instanceNormals[n] = glm::inverseTranspose(glm::mat3(at.cmd.model));
            const auto& s = at.lightSlots;
            // Eight slots per copy take two ivec4, so copy 3 fills entries 6 and 7. A slot of -1
            // holds no light.
            instanceLights[2 * n] = glm::ivec4(s[0], s[1], s[2], s[3]);
            instanceLights[2 * n + 1] = glm::ivec4(s[4], s[5], s[6], s[7]);
            ++copies;
            if (copies == kMaxInstancesPerDraw || i + 1 == items.size()) break;
            if (!instancing || !drawnAlike(cmd, items[i + 1].cmd)) break;
            ++i;
        }
        glUniformMatrix4fv(u.model, copies, GL_FALSE, glm::value_ptr(instanceModels[0]));
        glUniformMatrix3fv(u.normalMatrix, copies, GL_FALSE, glm::value_ptr(instanceNormals[0]));
        glUniform4iv(u.instanceLights, 2 * copies, glm::value_ptr(instanceLights[0]));
        const Submesh part = cmd.mesh->submesh(cmd.submesh);
        glBindVertexArray(g->vao);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), g->indexType,
                                g->indexOffset(part.indexStart), copies);
        ++stats.drawCalls;
        stats.triangles += int64_t{part.indexCount / 3} * copies;
    }
}

void Renderer::Impl::drawParticles() {
    if (particleBatches.empty()) return;
    std::sort(particleBatches.begin(), particleBatches.end(),
              [](const BatchRange& a, const BatchRange& b) { return a.distance > b.distance; });
    // Copied in drawing order, so neighbours that draw alike are one call;
    // the quads still go far to near.
    particleOrdered.clear();
    joinedDraws.clear();
    for (const BatchRange& b : particleBatches) {
        // Batches count in quads of four vertices: first 10 and count 5 means vertices 40 to 59.
        // `at` is the batch's new place in the reordered copy, also in quads.
        const auto first = particleVertices.begin() + static_cast<ptrdiff_t>(b.first) * 4;
        const auto at = static_cast<uint32_t>(particleOrdered.size() / 4);
        particleOrdered.insert(particleOrdered.end(), first,
                               first + static_cast<ptrdiff_t>(b.count) * 4);
        if (!joinedDraws.empty() && drawsAlike(joinedDraws.back(), b)) {
            joinedDraws.back().count += b.count;
        } else {
            joinedDraws.push_back(b);
            joinedDraws.back().first = at;
        }
    }
    // This comes before particleVao is bound, because it unbinds the current vertex array when it
    // has to grow the index buffer.
    ensureQuadIndices(quadIbo, quadIboQuads, particleOrdered.size() / 4);
    stream(GL_ARRAY_BUFFER, particleVbo, particleVboBytes, particleOrdered.data(),
           particleOrdered.size() * sizeof(ParticleVertex));
    particle.use();
    glUniformMatrix4fv(particle.uniform("uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(particle.uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glUniform3fv(particle.uniform("uCurvature"), 1, glm::value_ptr(curvature));
    glUniform3fv(particle.uniform("uFogColor"), 1, glm::value_ptr(rgbOf(environment.fog.color)));
    glUniform2f(particle.uniform("uFogRange"), environment.fog.start, environment.fog.end);
    const int useTexture = particle.uniform("uUseTexture");
    const int additive = particle.uniform("uAdditive");
    const int fogOn = particle.uniform("uFogEnabled");
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    for (const BatchRange& b : joinedDraws) {
        setBlend(b.blend, true);
        glUniform1f(useTexture, b.texture ? 1.0f : 0.0f);
        glUniform1f(additive, b.blend == BlendMode::Additive ? 1.0f : 0.0f);
        glUniform1f(fogOn, b.fog && environment.fog.enabled ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(b.texture));
        // The last argument is a byte offset into the index buffer: quad 10 starts at 10 * 6 * 4 =
        // 240. Widening `first` to size_t beforehand keeps the product from wrapping at 32 bits.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t{b.first} * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += b.count * 2;
    }
}

void Renderer::Impl::drawTrails() {
    if (trailBatches.empty()) return;
    std::sort(trailBatches.begin(), trailBatches.end(),
              [](const BatchRange& a, const BatchRange& b) { return a.distance > b.distance; });
    // Copied in drawing order; neighbours that draw alike become one strip,
    // tied by two repeated vertices whose triangles cover nothing (faces
    // are not culled here, so the turn of the winding does not matter).
    trailOrdered.clear();
    joinedDraws.clear();
    int64_t triangles = 0;
    // Strips A0..A3 and B0..B3 become A0 A1 A2 A3 A3 B0 B0 B1 B2 B3. The four triangles across the
    // tie have a repeated corner and no area. `triangles` adds 2 for each strip and so leaves the
    // tie out of the statistics.
    for (const BatchRange& b : trailBatches) {
        const auto first = trailVertices.begin() + static_cast<ptrdiff_t>(b.first);
        triangles += b.count - 2;
        if (!joinedDraws.empty() && drawsAlike(joinedDraws.back(), b)) {
            trailOrdered.push_back(trailOrdered.back());
            trailOrdered.push_back(*first);
            joinedDraws.back().count += 2;
        } else {
            joinedDraws.push_back(b);
            joinedDraws.back().first = static_cast<uint32_t>(trailOrdered.size());
            // The count starts at 0 because the line after the copy adds b.count for joined and
            // new strips alike. Here `first` and `count` are in vertices, not quads.
            joinedDraws.back().count = 0;
        }
        trailOrdered.insert(trailOrdered.end(), first, first + static_cast<ptrdiff_t>(b.count));
        joinedDraws.back().count += b.count;
    }
    stream(GL_ARRAY_BUFFER, trailVbo, trailVboBytes, trailOrdered.data(),
           trailOrdered.size() * sizeof(TrailVertex));
    trail.use();
    glUniformMatrix4fv(trail.uniform("uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(trail.uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glUniform3fv(trail.uniform("uCurvature"), 1, glm::value_ptr(curvature));
    glUniform3fv(trail.uniform("uFogColor"), 1, glm::value_ptr(rgbOf(environment.fog.color)));
    glUniform2f(trail.uniform("uFogRange"), environment.fog.start, environment.fog.end);
    const int additive = trail.uniform("uAdditive");
    const int soft = trail.uniform("uSoftEdges");
    const int fogOn = trail.uniform("uFogEnabled");
    glDisable(GL_CULL_FACE);
    glBindVertexArray(trailVao);
    for (const BatchRange& b : joinedDraws) {
        setBlend(b.blend, true);
        glUniform1f(additive, b.blend == BlendMode::Additive ? 1.0f : 0.0f);
        glUniform1f(soft, b.softEdges ? 1.0f : 0.0f);
        glUniform1f(fogOn, b.fog && environment.fog.enabled ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(b.texture));
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
    stats.triangles += triangles;
}

// Brings the finished scene to the output. A scene held in a texture is drawn there with a shader;
// otherwise it is copied by blits.
void Renderer::Impl::finishToOutput() {
    if (scene.colorTexture) {
        presentSceneTexture();
        return;
    }
    // Resolve the multisampled scene, then scale it to the output.
    const RenderTarget& src = scene.samples > 1 ? resolve : scene;
    // A blit from a multisampled buffer cannot scale, so the samples are first resolved at the
    // scene's own size and the scaling is left to the second blit.
    if (scene.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve.fbo);
        glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, resolve.width, resolve.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outputFbo);
    // At equal size each pixel is copied as it is; linear filtering is needed only when the sizes
    // differ.
    const bool same = src.width == outputW && src.height == outputH;
    glBlitFramebuffer(0, 0, src.width, src.height, 0, 0, outputW, outputH, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
}

// Draws onto the output at its full resolution, so it has to follow finishToOutput, which would
// otherwise paint over it. With depth testing off, later batches cover earlier ones, which is why
// they are neither sorted nor regrouped here.
void Renderer::Impl::drawUi() {
    if (uiBatches.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
    glViewport(0, 0, outputW, outputH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    setBlend(BlendMode::Alpha, false);
    // The index buffer shared with the particles may have to grow for a large UI, so this too
    // stays ahead of binding uiVao.
    ensureQuadIndices(quadIbo, quadIboQuads, uiVertices.size() / 4);
    stream(GL_ARRAY_BUFFER, uiVbo, uiVboBytes, uiVertices.data(),
           uiVertices.size() * sizeof(UiVertex));
    ui.use();
    glUniform2f(ui.uniform("uScreenSize"), static_cast<float>(outputW),
                static_cast<float>(outputH));
    glBindVertexArray(uiVao);
    for (const BatchRange& b : uiBatches) {
        glBindTexture(GL_TEXTURE_2D, gpuTexture(b.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t{b.first} * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += b.count * 2;
    }
    // Puts back the depth and blend state changed above, so the UI's settings do not leak into
    // what is drawn next.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
