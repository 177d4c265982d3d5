// GL objects of the renderer: programs, mesh and texture caches, render
// targets, stream buffers. The passes that use them are in
// renderer_passes.cpp.

#include "engine/core/log.h"
#include "engine/render/gpu_release_queue.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/texture.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {
namespace {

// Vertices and indices packed per slice of an upload.
constexpr size_t kStagingVertices = 4096;
// A multiple of three, so that a slice starts on a triangle boundary.
constexpr size_t kStagingIndices = 3 * 4096;
constexpr int64_t kShadowTexelBytes = 4;  // 24-bit depth is kept in four bytes

// Describes one vertex attribute to GL. The call stores the array buffer bound now into the vertex
// array bound now, so both must be bound before it; offset is a byte position inside that buffer,
// passed as a pointer because the GL signature asks for one. Integer formats reach the shader as
// floats, scaled to 0..1 or -1..1 when normalized is GL_TRUE.
void attrib(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
            size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalized, stride,
                          reinterpret_cast<const void*>(offset));
}

// Frees the GL objects the target holds and resets it to its defaults, so a second call finds
// zeros and does nothing. Needs the context that made the objects to be current.
void deleteTarget(RenderTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.colorTexture) glDeleteTextures(1, &t.colorTexture);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = RenderTarget{};
}

// Colour (and optionally depth) renderbuffers, multisampled when samples > 1.
std::string makeTarget(RenderTarget& t, int w, int h, int samples, bool depth) {
    // Frees the old objects first, so a target can be remade in place without leaking its names.
    // The size and sample count are recorded before the outcome is known: after a failure the
    // target still holds its objects and its size, and the next makeTarget or deleteTarget on it
    // frees them.
    deleteTarget(t);
    t.width = w;
    t.height = h;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    // Zero samples asks GL for ordinary single-sampled storage. Colour and depth take the same
    // count, because a framebuffer whose attachments differ in samples is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0,
                                         GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    // The check applies to the bound framebuffer, so it has to come before the unbind.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        return fmt::format("render target {0}x{1} ({2} samples) is incomplete (0x{3:x})", w, h,
                           samples, static_cast<unsigned>(status));
    }
    return {};
}

// RGBA8 (a quarter of it for alpha only), with the mip chain when asked for.
size_t textureBytes(int width, int height, bool mipmaps) {
    size_t bytes = 0;
    // Halves both sides down to 1x1, holding a side at 1 once it gets there. A 4x2 image with mips
    // is 4x2, 2x1 and 1x1: 8 + 2 + 1 = 11 texels, 44 bytes. Without mips the loop stops after the
    // first level.
    for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (!mipmaps || (w == 1 && h == 1)) break;
    }
    return bytes;
}

int64_t targetBytes(const RenderTarget& t) {
    if (!t.fbo) return 0;
    // Widening the first factor makes the whole product 64-bit. A 1920x1080 target with 4 samples
    // has 8294400 stored pixels; with depth, at 8 bytes each, that makes 66355200 bytes.
    const int64_t pixels = int64_t{t.width} * t.height * std::max(1, t.samples);
    // RGBA8 colour; 24-bit depth takes four bytes a sample.
    return pixels * 4 * (t.depth ? 2 : 1);
}

}  // namespace

// Adds up sizes worked out from what the caches and targets recorded when they were made; GL
// itself is not asked. The byte counts kept by gpuMesh and gpuTexture must therefore follow each
// upload, or these totals drift.
void Renderer::Impl::countGpuBytes(RenderStats& out) const {
    int64_t buffers = 0, texels = 0;
    for (const auto& [id, m] : meshes)
        buffers += static_cast<int64_t>(m.vertexBytes + m.indexBytes);
    // The quad index buffer is counted by quads: two triangles, so six 32-bit indices or 24 bytes
    // for each.
    buffers += static_cast<int64_t>(particleVboBytes + trailVboBytes + uiVboBytes +
                                    quadIboQuads * 6 * sizeof(uint32_t));
    for (const auto& [id, t] : textures) texels += static_cast<int64_t>(t.bytes);
    // The scene target is sized from scenePlan, what was really built, and not from sceneAsked,
    // which can name a plan that failed.
    const int64_t sceneBytes =
        scene.fbo ? sceneTargetBytes(scenePlan, scene.width, scene.height) : 0;
    const int64_t targets = sceneBytes + targetBytes(ownedOutput) +
                            int64_t{shadowSize} * shadowSize * kShadowTexelBytes;
    out.gpuBufferBytes = buffers;
    out.gpuTextureBytes = texels;
    out.gpuTargetBytes = targets;
    out.gpuBytes = buffers + texels + targets;
}

// Builds everything that lasts as long as the context, and returns an empty string on success or
// the reason for the first failure, with the later steps left undone. The scene targets and the
// owned output are not made here; ensureTargets and ensureOwnedOutput make them once a size is
// known.
std::string Renderer::Impl::initGl() {
    const bool desktop = epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33 and a
    // desktop 3.2 context, at 32, is refused.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        return fmt::format("needs OpenGL 3.3 or OpenGL ES 3.0, the context offers {0}{1}.{2}",
                           desktop ? "" : "ES ", version / 10, version % 10);
    }
    target = desktop ? ShaderTarget::Desktop : ShaderTarget::Mobile;
    // Programs and names are paired by position, so this order must match that of
    // shaderProgramNames, which may not return more names than there are entries here.
    GlProgram* programs[] = {&lit, &shadow, &sky, &particle, &trail, &ui, &present};
    const auto names = shaderProgramNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::string e = programs[i]->build(names[i], target); !e.empty()) return e;
    }
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples = std::max(1, static_cast<int>(samples));
    // Core profiles no longer give the extensions as one string, so they are fetched one by one by
    // index.
    std::vector<std::string> extensions;
    GLint extensionCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
    for (GLint i = 0; i < extensionCount; ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (name) extensions.emplace_back(reinterpret_cast<const char*>(name));
    }
    tileOffered = offersTileMultisample(!desktop, extensions);
    if (tileOffered) {
        // The tile path's limit, which can differ from the core one.
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &samples);
        // Replaces the core limit, so sceneSamples and ensureTargets clamp to what the tile path
        // allows. It is kept at 1 or more because std::clamp needs its upper bound not to lie
        // below its lower one.
        maxSamples = std::max(1, static_cast<int>(samples));
    }
    sceneAsked = scenePlan = SceneTargetPlan{};

    LitUniforms& u = litU;
    u.model = lit.uniform("uModel");
    u.normalMatrix = lit.uniform("uNormalMatrix");
    u.view = lit.uniform("uView");
    u.projection = lit.uniform("uProjection");
    u.shadowMatrix = lit.uniform("uShadowMatrix");
    u.shadowNormalOffset = lit.uniform("uShadowNormalOffset");
    u.curvature = lit.uniform("uCurvature");
    u.texTransform = lit.uniform("uTexTransform");
    u.baseColor = lit.uniform("uBaseColor");
    u.useVertexColor = lit.uniform("uUseVertexColor");
    u.texture = lit.uniform("uTexture");
    u.emission = lit.uniform("uEmission");
    u.unlit = lit.uniform("uUnlit");
    u.specular = lit.uniform("uSpecular");
    u.fogEnabled = lit.uniform("uFogEnabled");
    u.cameraPos = lit.uniform("uCameraPos");
    u.sunDir = lit.uniform("uSunDir");
    u.sunColor = lit.uniform("uSunColor");
    u.ambientSky = lit.uniform("uAmbientSky");
    u.ambientGround = lit.uniform("uAmbientGround");
    u.shadowStrength = lit.uniform("uShadowStrength");
    u.shadowsOn = lit.uniform("uShadowsOn");
    u.shadowMap = lit.uniform("uShadowMap");
    u.shadowTexel = lit.uniform("uShadowTexel");
    u.instanceLights = lit.uniform("uInstanceLights");
    u.fogColor = lit.uniform("uFogColor");
    u.fogRange = lit.uniform("uFogRange");
    // glUniform1i writes to the program in use, so lit has to be current here. Sampler units are
    // program state and outlast the switch to another program, so setting them once is enough:
    // colour textures on unit 0, the shadow map on unit 1.
    lit.use();
    glUniform1i(u.texture, 0);
    glUniform1i(u.shadowMap, 1);
    for (GlProgram* p : {&particle, &trail, &ui, &present}) {
        p->use();
        glUniform1i(p->uniform("uTexture"), 0);
    }
    glUseProgram(0);

    // One opaque white texel, which gpuTexture hands out when there is no image to show. All four
    // bytes are the same, so byte order does not matter.
    const uint32_t white = 0xffffffffu;
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A core profile refuses to draw with no vertex array bound; this one has no attributes, for
    // draws that read none.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &quadIbo);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // The element buffer binding belongs to the vertex array, so it is made while particleVao is
    // bound. The array refers to the buffer by name, so quadIbo can be given storage later, or be
    // given more, without binding it here again. The UI array below shares the same indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offsetof(ParticleVertex, center));
    attrib(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
           offsetof(ParticleVertex, cornerSizeRotation));
    attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
           offsetof(ParticleVertex, color));

    glGenVertexArrays(1, &trailVao);
    glGenBuffers(1, &trailVbo);
    glBindVertexArray(trailVao);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
    attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), offsetof(TrailVertex, position));
    attrib(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TrailVertex), offsetof(TrailVertex, color));
    attrib(2, 2, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), offsetof(TrailVertex, uv));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    attrib(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, position));
    attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, uv));
    attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetof(UiVertex, color));
    glBindVertexArray(0);

    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTex);
    // Gives the shadow texture storage and ties it to its framebuffer at once, at the smallest
    // size. A later call with another size replaces the storage under the same name.
    ensureShadowMap(1);

    // The frame's local lights, read by every lit draw from binding 0.
    const GLuint lightsIndex = glGetUniformBlockIndex(lit.id(), "LocalLights");
    // The linker may drop a block the shader does not use, and the lookup then gives this value
    // too.
    if (lightsIndex == GL_INVALID_INDEX) return "the lit shader has no LocalLights block";
    glUniformBlockBinding(lit.id(), lightsIndex, 0);
    glGenBuffers(1, &lightBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, lightBlock);
    // Reserves room for the whole light array, 3 * 128 vec4 of 16 bytes or 6144 bytes; its
    // contents are undefined until lights are sent.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(sizeof(frameLights)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // GL keeps an error flag until it is read, so one check at the end covers the calls above.
    if (glGetError() != GL_NO_ERROR) return "setting up GL objects raised a GL error";
    return {};
}

// Deletes through GL, so the context must be current; after a context loss forgetGl is the one to
// call. GL ignores the name 0, so objects that were never made do no harm. The caches and targets
// end up empty, while loose names such as quadIbo keep their old numbers; forgetGl is what zeroes
// those.
void Renderer::Impl::destroyGl() {
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
    textures.clear();
    const GLuint buffers[] = {particleVbo, trailVbo, uiVbo, quadIbo, lightBlock};
    // The counts here and below must be changed along with the arrays.
    glDeleteBuffers(5, buffers);
    const GLuint arrays[] = {emptyVao, particleVao, trailVao, uiVao};
    glDeleteVertexArrays(4, arrays);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    deleteTarget(scene);
    deleteTarget(resolve);
    deleteTarget(ownedOutput);
}

// With the caches empty, gpuMesh and gpuTexture upload again on next use.
void Renderer::Impl::forgetGl() {
    for (GlProgram* p : {&lit, &shadow, &sky, &particle, &trail, &ui, &present}) p->forget();
    litU = {};
    meshes.clear();
    textures.clear();
    whiteTexture = emptyVao = 0;
    particleVao = particleVbo = trailVao = trailVbo = uiVao = uiVbo = quadIbo = 0;
    // These sizes describe storage that went with the context. Left as they were, they would claim
    // room in buffers that have yet to be allocated.
    quadIboQuads = particleVboBytes = trailVboBytes = uiVboBytes = 0;
    ownedOutput = scene = resolve = RenderTarget{};
    sceneAsked = scenePlan = SceneTargetPlan{};
    shadowFbo = shadowTex = 0;
    // Zero makes ensureShadowMap(1) in initGl do its work; a size left over that happened to match
    // would make it return early, with the new texture lacking storage.
    shadowSize = 0;
    lightBlock = 0;
}

// Frees the GL copies of meshes and textures whose ids were put in the release queue. Needs the
// context current. It erases cache entries, so a pointer obtained from gpuMesh must not be held
// across this call.
void Renderer::Impl::releaseDead() {
    releasedMeshes.clear();
    releasedTextures.clear();
    GpuReleaseQueue::instance().drain(releasedMeshes, releasedTextures);
    for (uint64_t id : releasedMeshes) {
        auto it = meshes.find(id);
        // An id with no entry was never asked for in this context, or went when the caches were
        // cleared, so there is nothing to free.
        if (it == meshes.end()) continue;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
    }
    for (uint64_t id : releasedTextures) {
        auto it = textures.find(id);
        if (it == textures.end()) continue;
        glDeleteTextures(1, &it->second.id);
        textures.erase(it);
    }
}

// Returns the mesh's GPU copy, uploading it when its revision has moved, or null when the mesh
// cannot be drawn. A new entry starts at revision 0 and not valid, so this relies on real
// revisions being other than 0. The pointer stays good while other meshes are added, since
// unordered_map does not move its elements.
const GpuMesh* Renderer::Impl::gpuMesh(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.id()];
    if (g.revision == mesh.revision()) return g.valid ? &g : nullptr;
    // Recorded before validation, so a bad mesh is checked and logged once and then answered with
    // null from the line above until its revision changes.
    g.revision = mesh.revision();
    mesh.setGpuResident();
    if (std::string why = mesh.validate(); !why.empty()) {
        // Drawing it would read past the buffers; say so once per revision.
        Log::error("Renderer: mesh {0} is not drawn: {1}", mesh.id(), why);
        g.valid = false;
        return nullptr;
    }
    const GpuVertexLayout layout = gpuVertexLayout(mesh);
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // The vertex array comes first: the element buffer bound next becomes part of it, and
    // uploadIndices writes through that binding.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    if (layout != g.layout) {
        // A dent can move a uv out of the halves' range: the layout follows.
        const auto stride = static_cast<GLsizei>(layout.vertexStride);
        // A vertex is packed as position at byte 0, normal at 12, colour at 16 and uv at 20,
        // ending at 24 with half-float uvs or 28 with full floats. packVertices has to write the
        // same order.
        constexpr size_t kNormalAt = 3 * sizeof(float);
        constexpr size_t kColorAt = kNormalAt + sizeof(uint32_t);
        constexpr size_t kUvAt = kColorAt + sizeof(uint32_t);
        attrib(0, 3, GL_FLOAT, GL_FALSE, stride, 0);
        // GL takes this packed format with all four components, so the two spare bits come along
        // as w.
        attrib(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, kNormalAt);
        attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, kColorAt);
        attrib(3, 2, layout.halfUv ? GL_HALF_FLOAT : GL_FLOAT, GL_FALSE, stride, kUvAt);
        // Stored before the uploads, which take the stride and index size from g.layout.
        g.layout = layout;
    }
    g.indexType = layout.shortIndex ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    uploadVertices(mesh, g);
    uploadIndices(mesh, g);
    // Unbound so that an element buffer bound later does not replace this mesh's own.
    glBindVertexArray(0);
    g.valid = true;
    return &g;
}

// Expects g.vbo to be bound as the array buffer and g.layout to be current. Storage is allocated
// anew only when the byte size changes; a mesh that was merely deformed is overwritten in place.
void Renderer::Impl::uploadVertices(const Mesh& mesh, GpuMesh& g) {
    const GpuVertexLayout& l = g.layout;
    const size_t count = mesh.positions.size();
    const size_t bytes = count * l.vertexStride;
    if (bytes != g.vertexBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        g.vertexBytes = bytes;
    }
    // Sized for the widest layout, so a slice fits whichever layout the mesh uses.
    stagingVertices.resize(kStagingVertices * kMaxGpuVertexStride);
    // 10000 vertices go up as slices of 4096, 4096 and 1808; at a stride of 24 the second starts
    // at byte 98304. An empty mesh skips the loop.
    for (size_t first = 0; first < count; first += kStagingVertices) {
        const size_t n = std::min(kStagingVertices, count - first);
        packVertices(mesh, l, first, n, stagingVertices);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * l.vertexStride),
                        static_cast<GLsizeiptr>(n * l.vertexStride), stagingVertices.data());
    }
}

void Renderer::Impl::uploadIndices(const Mesh& mesh, GpuMesh& g) {
    const size_t count = mesh.indices.size();
    const size_t bytes = count * g.layout.indexSize;
    const auto size = static_cast<GLsizeiptr>(bytes);
    // Indices kept at 32 bits are already in the form GL reads, so they go straight from the mesh
    // in one call, with no staging.
    if (!g.layout.shortIndex) {
        if (bytes == g.indexBytes) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, size, mesh.indices.data());
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, mesh.indices.data(), GL_DYNAMIC_DRAW);
        }
        // cutIndices divides this by the index size to learn how many indices there are, so it
        // must match what was uploaded.
        g.indexBytes = bytes;
        return;
    }
    if (bytes != g.indexBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
        g.indexBytes = bytes;
    }
    stagingIndices.resize(kStagingIndices);
    // Narrows the indices to 16 bits a slice at a time: 30000 of them go as 12288, 12288 and 5424,
    // at byte offsets 0, 24576 and 49152.
    for (size_t first = 0; first < count; first += kStagingIndices) {
        const size_t n = std::min(kStagingIndices, count - first);
        packShortIndices(mesh, first, n, stagingIndices);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(uint16_t)),
                        static_cast<GLsizeiptr>(n * sizeof(uint16_t)), stagingIndices.data());
    }
}

// Returns the GL name to bind, uploading first when the revision has moved. Filter, wrap, mipmaps
// and alphaOnly are read during that upload, so a change to them shows only with a new revision.
// An unchanged texture returns without being bound, so the caller must bind the name itself.
uint32_t Renderer::Impl::gpuTexture(const Texture* texture) {
    if (!texture || texture->image().empty()) return whiteTexture;
    GpuTexture& g = textures[texture->id()];
    if (g.revision == texture->revision()) return g.id;
    g.revision = texture->revision();
    texture->setGpuResident();
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // By default GL expects rows padded to four bytes. A one-channel image 5 texels wide has
    // 5-byte rows, which would be read as 8 and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Image rows run top first; GL's v runs bottom up, so v = 0 is the top row.
    if (texture->alphaOnly) {
        const std::vector<uint8_t>& rgba = texture->image().pixels();
        stagingAlpha.resize(rgba.size() / 4);
        // Keeps the fourth byte of each RGBA pixel.
        for (size_t i = 0; i < stagingAlpha.size(); ++i) stagingAlpha[i] = rgba[i * 4 + 3];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture->width(), texture->height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, stagingAlpha.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->image().pixels().data());
    }
    // An alpha-only texture reads as white with its one channel for alpha.
    const bool a = texture->alphaOnly;
    // Set in both cases, because the same GL name serves later revisions and may have been
    // alpha-only before. A stored 255 in alpha-only form reads as (1, 1, 1, 1), a stored 0 as (1,
    // 1, 1, 0).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, a ? GL_ONE : GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, a ? GL_ONE : GL_GREEN);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, a ? GL_ONE : GL_BLUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, a ? GL_RED : GL_ALPHA);
    const bool linear = texture->filter == TextureFilter::Linear;
    // Has to follow the upload of level 0, from which the smaller levels are made.
    if (texture->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    g.bytes = textureBytes(texture->width(), texture->height(), texture->mipmaps) /
              (texture->alphaOnly ? 4 : 1);
    // GL's default filter expects mip levels, and a texture without them would then be incomplete
    // and sample as black, so a filter without mips is chosen when there are none.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture->mipmaps
                        ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                        : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

int Renderer::Impl::sceneSamples() const {
    // An override of 0 or less, such as the default -1, leaves the choice to the quality level.
    const int wanted = msaaOverride > 0 ? msaaOverride : qualityLevel(qualityIndex).msaaSamples;
    return std::clamp(wanted, 1, maxSamples);
}

// Makes the scene target for this size and sample count, or keeps the current one if it was made
// for the same request. The texture path is tried first when the plan calls for it, then
// multisampled renderbuffers, then single-sampled ones.
void Renderer::Impl::ensureTargets(int w, int h, int samples) {
    const SceneTargetPlan plan =
        planSceneTargets(config.sceneTargets, tileOffered, samples, maxSamples);
    const bool asked = plan.texture == sceneAsked.texture && plan.samples == sceneAsked.samples &&
                       plan.tileSamples == sceneAsked.tileSamples;
    if (scene.fbo && scene.width == w && scene.height == h && asked) return;
    // Keeps the request, not the result, so a plan that failed and fell back is not tried and
    // logged again on each call with the same size.
    sceneAsked = plan;
    deleteTarget(resolve);
    if (plan.texture) {
        // makeTextureTarget requires a target that holds no GL objects.
        deleteTarget(scene);
        std::string e = makeTextureTarget(scene, w, h, plan);
        if (e.empty()) {
            scenePlan = plan;
            return;
        }
        Log::error("Renderer: {0}; drawing into renderbuffers instead", e);
    }
    if (std::string e = makeTarget(scene, w, h, samples, true); !e.empty()) {
        Log::error("Renderer: {0}; falling back to no multisampling", e);
        makeTarget(scene, w, h, 1, true);
    }
    // Looks at what was built: after the fallback to one sample there is nothing to resolve.
    if (scene.samples > 1) {
        if (std::string e = makeTarget(resolve, w, h, 1, false); !e.empty()) {
            Log::error("Renderer: {0}", e);
        }
    }
    // Records the outcome, which may have fewer samples than were asked for.
    scenePlan = SceneTargetPlan{false, false, scene.samples};
}

// Resizes the square shadow map, doing nothing when the size is unchanged.
void Renderer::Impl::ensureShadowMap(int size) {
    if (size == shadowSize) return;
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares a reference depth with the stored one and gives 1 where the reference is
    // less or equal, so the shader gets a lit fraction instead of a depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    // This framebuffer has depth alone. Desktop GL 3.3 calls it incomplete if a draw or read
    // buffer names a colour attachment that is not there.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Keeps the offscreen colour target at the given size; a size of zero or less frees it.
void Renderer::Impl::ensureOwnedOutput(int width, int height) {
    if (width <= 0 || height <= 0) {
        deleteTarget(ownedOutput);
        return;
    }
    if (ownedOutput.fbo && ownedOutput.width == width && ownedOutput.height == height) return;
    if (std::string e = makeTarget(ownedOutput, width, height, 1, false); !e.empty()) {
        Log::error("Renderer: {0}", e);
    }
}

bool Renderer::gles() const {
    return impl_->target == ShaderTarget::Mobile;
}

int Renderer::sceneSamples() const {
    return impl_->sceneSamples();
}

bool Renderer::tileMultisample() const {
    // Tells whether the tile path is available and allowed by the settings. The current scene
    // target may still be renderbuffers, if ensureTargets had to fall back.
    return impl_->tileOffered && impl_->config.sceneTargets != SceneTargets::Renderbuffers;
}

std::string readFramebuffer(uint32_t fbo, int width, int height, Image& image) {
    // Checked first, so the image is left untouched when there is nothing to read.
    if (width <= 0 || height <= 0) return "the renderer has no output to read";
    image.resize(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // The window's framebuffer, 0, has a back buffer, while a framebuffer object has numbered
    // attachments; naming the wrong kind is a GL error. The source must be single-sampled, since
    // glReadPixels refuses multisampled ones.
    glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        return fmt::format("reading the frame back failed (GL error 0x{0:x})",
                           static_cast<unsigned>(e));
    }
    // GL gives the bottom row first.
    std::vector<uint8_t>& px = image.pixels();
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(px.begin() + static_cast<ptrdiff_t>(y * row),
                         px.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                         px.begin() + static_cast<ptrdiff_t>((height - 1 - y) * row));
    }
    return {};
}

}  // namespace engine
