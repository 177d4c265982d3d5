#pragma once
// What the drawn frames of a run cost, summed as they are drawn: the run's
// report gives the mean and the worst. Frames that drew nothing (headless)
// do not count.

#include "engine/render/render_stats.h"

#include <algorithm>
#include <cstdint>

namespace engine {

struct RenderTotals {
    int drawnFrames = 0;
    int64_t drawCalls = 0;
    int drawCallsMax = 0;
    int64_t trianglesMax = 0;
    int shadowDrawCallsMax = 0;  ///< of the shadow map, in the frame that drew the most
    int uiDrawCallsMax = 0;      ///< of the UI batch, in the frame that drew the most
    double frameCpuSeconds = 0;  ///< s, summed over the drawn frames
    int64_t gpuBytesMax = 0;     ///< bytes, the most held in GL after a frame

    /// One drawn frame: its renderer's statistics and the CPU time it took.
    void add(const RenderStats& frame, double cpuSeconds) {
        ++drawnFrames;
        drawCalls += frame.drawCalls;
        drawCallsMax = std::max(drawCallsMax, frame.drawCalls);
        trianglesMax = std::max(trianglesMax, frame.triangles);
        shadowDrawCallsMax = std::max(shadowDrawCallsMax, frame.shadowDrawCalls);
        uiDrawCallsMax = std::max(uiDrawCallsMax, frame.uiDrawCalls);
        frameCpuSeconds += cpuSeconds;
        gpuBytesMax = std::max(gpuBytesMax, frame.gpuBytes);
    }
    double drawCallsMean() const {
        return drawnFrames ? static_cast<double>(drawCalls) / drawnFrames : 0.0;
    }
    double frameCpuMsMean() const {
        return drawnFrames ? 1000.0 * frameCpuSeconds / drawnFrames : 0.0;
    }
};

}  // namespace engine
