// The scene drawn into a texture (scene_targets.h): multisampled in the
// GPU's tile memory where the context offers it, then drawn onto the output.

#include "engine/render/renderer_impl.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <string>

namespace engine {

std::string makeTextureTarget(RenderTarget& t, int w, int h, const SceneTargetPlan& plan) {
    t.width = w;
    t.height = h;
    t.samples = plan.samples;
    glGenTextures(1, &t.colorTexture);
    glBindTexture(GL_TEXTURE_2D, t.colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    t.linear = false;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    if (plan.tileSamples) {
        glFramebufferTexture2DMultisampleEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                             t.colorTexture, 0, plan.samples);
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER, plan.samples, GL_DEPTH_COMPONENT24, w,
                                            h);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTexture,
                               0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        return fmt::format("scene texture {0}x{1} ({2} samples) is incomplete (0x{3:x})", w, h,
                           plan.samples, static_cast<unsigned>(status));
    }
    return {};
}

void Renderer::Impl::presentSceneTexture() {
    if (target == ShaderTarget::Mobile) {
        // Depth is done with: a tiler need not write it out.
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    // Sampling the texture is what resolves tile samples into it.
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
    glViewport(0, 0, outputW, outputH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    present.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.colorTexture);
    // Scaled up, the pixels are blended as the blit would; same size, copied.
    const bool linear = scene.width != outputW || scene.height != outputH;
    if (linear != scene.linear) {
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        scene.linear = linear;
    }
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Not counted, like the blit it stands for: the scene's draws are counted.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
