#pragma once

#include <cstdint>

namespace engine {

// What the last frame cost; every glDraw* call counts.
struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int shadowDrawCalls = 0;  ///< part of drawCalls
    int uiDrawCalls = 0;      ///< part of drawCalls: the UI batch, one per texture run
    int submittedDraws = 0;
    int culledDraws = 0;  ///< submitted but outside the camera's view or mask
    int particles = 0;
    int uiQuads = 0;
    /// bytes held in GL after the frame: vertex and index buffers, textures,
    /// render targets, shadow map (a software driver keeps as much in RAM)
    int64_t gpuBytes = 0;
    int64_t gpuBufferBytes = 0;   ///< part of gpuBytes: meshes' and stream buffers
    int64_t gpuTextureBytes = 0;  ///< part of gpuBytes: textures with their mips
    int64_t gpuTargetBytes = 0;   ///< part of gpuBytes: render targets and shadow map
};

}  // namespace engine
