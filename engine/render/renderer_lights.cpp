// Local lights of a frame. Every lit draw keeps its own few strongest
// lights, but they are sent once per frame as one block that all draws
// index into. A draw then carries only slot numbers, so copies of one part
// lit by different street lamps still go in one instanced call, each copy
// with its own lamps.

#include "engine/render/material.h"
#include "engine/render/renderer_impl.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The three vec4 of one light in the block, as lit.frag reads them.
void packLight(const LocalLight& l, glm::vec4* out) {
    const bool spot = l.type == LightType::Spot;
    const float halfAngle = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
    out[0] = glm::vec4(l.position, l.range);
    // The cone's soft edge spans its outer fifth; 2 marks a point light.
    out[1] = glm::vec4(rgbOf(l.color) * l.intensity, spot ? std::cos(halfAngle * 0.8f) : 2.0f);
    const float len = glm::length(l.direction);
    out[2] = glm::vec4(len > 1e-6f ? l.direction / len : glm::vec3(0, 0, 1), std::cos(halfAngle));
}

}  // namespace

void Renderer::Impl::chooseFrameLights() {
    lightSlotOf.assign(lights.size(), -1);
    frameLightCount = 0;
    assignLights(opaque);
    assignLights(transparent);
    glBindBuffer(GL_UNIFORM_BUFFER, lightBlock);
    if (frameLightCount > 0) {
        // Fresh storage each frame: writing into the block the last frame
        // still reads would make the driver wait for that frame to finish.
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(sizeof(frameLights)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBufferSubData(GL_UNIFORM_BUFFER, 0,
                        static_cast<GLsizeiptr>(sizeof(glm::vec4) * 3 * frameLightCount),
                        frameLights.data());
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, lightBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void Renderer::Impl::assignLights(std::vector<DrawItem>& items) {
    for (DrawItem& item : items) {
        item.lightSlots.fill(-1);
        if (item.cmd.material->unlit) continue;
        const int count = chooseLights(item.worldBounds);
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            int16_t& slot = lightSlotOf[static_cast<size_t>(chosenLights[k])];
            if (slot < 0) {
                // A frame with more lights in use than the block holds
                // loses the weakest picks of the draws that come last.
                if (frameLightCount == kMaxFrameLights) continue;
                slot = static_cast<int16_t>(frameLightCount);
                packLight(lights[static_cast<size_t>(chosenLights[k])],
                          &frameLights[3 * static_cast<size_t>(frameLightCount)]);
                ++frameLightCount;
            }
            item.lightSlots[static_cast<size_t>(kept++)] = slot;
        }
    }
}

}  // namespace engine
