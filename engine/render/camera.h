#pragma once
// A view into the world. The main camera is the enabled camera tagged
// "MainCamera"; the renderer draws through it, and every enabled camera
// takes part in culling, so a car seen by any camera counts as visible.

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/render/camera_settings.h"
#include "engine/render/frustum.h"

namespace engine {

enum class CameraClearFlags { Sky, SolidColor };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  ///< degrees, vertical
    float nearClip = 0.3f;      ///< m
    float farClip = 1000.0f;    ///< m
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    float depth = 0.0f;  ///< without a main camera, the highest depth draws
    LayerMask cullingMask = LayerMask::all();
    /// degrees, vertical; the view culling uses when above 0, so geometry a
    /// vertex shader moves into the picture (the curved world) is not cut off.
    float cullFieldOfView = 0.0f;

    /// What the renderer needs, from the current transform.
    CameraSettings settings() const;
    /// The culling view: the picture's, widened to cullFieldOfView when set.
    Frustum frustum(float aspect) const;

    /// The enabled camera tagged "MainCamera", or null.
    static Camera* main(World& world);

    void onCreated() override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
