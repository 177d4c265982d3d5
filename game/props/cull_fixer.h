#pragma once
// Companion of the curved world: the vertex shader bends far geometry into
// view, so culling with the picture's own view would drop it. The main
// camera culls with an almost half-sphere view while the picture keeps its
// normal field of view.

#include "engine/core/component.h"

class cullFixer : public engine::Component {
public:
    static constexpr float kCullFieldOfView = 179.0f;  ///< degrees

    float originalValue = 60.0f;  ///< degrees, the main camera's field of view at the start

    void onFirstFrame() override;
    void onFrameEnd() override;
    void reflect(engine::Reflector& r) override;
};
