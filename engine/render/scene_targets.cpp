/*
 * Decides whether the scene goes to renderbuffers or a texture, how many samples it gets, and what
 * that costs in bytes. The extension check feeds the plan, and the plan feeds the byte count.
 */
#include "engine/render/scene_targets.h"

#include <algorithm>

namespace engine {
namespace {

constexpr const char* kTileExtension = "GL_EXT_multisampled_render_to_texture";
constexpr int64_t kColorBytes = 4;  // RGBA8
constexpr int64_t kDepthBytes = 4;  // 24-bit depth is kept in four bytes

}  // namespace

bool offersTileMultisample(bool gles, std::span<const std::string> extensions) {
    if (!gles) return false;
    return std::find(extensions.begin(), extensions.end(), kTileExtension) != extensions.end();
}

SceneTargetPlan planSceneTargets(SceneTargets choice, bool tileOffered, int wanted,
                                 int maxSamples) {
    SceneTargetPlan plan;
    // The inner max keeps the upper bound at 1 or more, as clamp needs ordered bounds.
    plan.samples = std::clamp(wanted, 1, std::max(maxSamples, 1));
    plan.texture = choice == SceneTargets::Texture || (choice == SceneTargets::Auto && tileOffered);
    if (plan.texture) {
        // A plain texture has one sample; only tile memory adds more.
        plan.tileSamples = tileOffered && plan.samples > 1;
        if (!plan.tileSamples) plan.samples = 1;
    }
    return plan;
}

int64_t sceneTargetBytes(const SceneTargetPlan& plan, int width, int height) {
    // Widened before multiplying, so large sizes don't overflow int. 1920 × 1080 with 4 samples
    // comes to 66,355,200 bytes plus 8,294,400 for the resolve copy.
    const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
    if (plan.texture) return pixels * (kColorBytes + kDepthBytes);
    const int64_t samples = std::max(plan.samples, 1);
    const int64_t resolve = samples > 1 ? pixels * kColorBytes : 0;
    return pixels * samples * (kColorBytes + kDepthBytes) + resolve;
}

}  // namespace engine
