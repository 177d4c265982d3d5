#pragma once
// Where the 3D scene is drawn before it reaches the output, and what that
// costs in GPU memory. Pure, so the choice is tested without a GPU that
// offers it.
//
// Renderbuffers: colour and depth renderbuffers with every sample
// allocated, resolved into a single-sample copy by a blit. What desktop GL
// and GLES 3.0 do.
// Texture: a single-sample colour texture, drawn onto the output. On a
// GLES context with GL_EXT_multisampled_render_to_texture the samples
// (colour, and depth from glRenderbufferStorageMultisampleEXT) live in the
// GPU's tile memory and are resolved as each tile is written out, so only
// the single-sample texture is allocated and no resolve blit runs.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

enum class SceneTargets {
    Auto,           ///< Texture when the context multisamples in tile memory, else Renderbuffers
    Renderbuffers,  ///< today's desktop path, on any context
    Texture,        ///< the texture path; single-sampled where tile memory is not offered
};

/// The extension that multisamples in tile memory, in the list of an
/// OpenGL ES context's extensions. Desktop GL never counts.
bool offersTileMultisample(bool gles, std::span<const std::string> extensions);

struct SceneTargetPlan {
    bool texture = false;      ///< colour in a texture drawn onto the output
    bool tileSamples = false;  ///< its samples live in tile memory
    int samples = 1;           ///< per pixel, 1 for none
};

/// `wanted` samples (the quality level's) within what GL offers.
SceneTargetPlan planSceneTargets(SceneTargets choice, bool tileOffered, int wanted, int maxSamples);

/// Bytes a device holds for the scene's targets at width × height: RGBA8
/// colour and 24-bit depth (four bytes) per sample, and the single-sample
/// resolve copy, for renderbuffers. On the texture path the colour texture
/// and one depth value a pixel: an estimate of what a tiler holds, whose
/// samples stay on chip.
int64_t sceneTargetBytes(const SceneTargetPlan& plan, int width, int height);

}  // namespace engine
