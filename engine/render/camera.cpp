/*
 * Copies the component's fields and the object's current transform into a new CameraSettings on
 * each call, so a moved object needs no update step. The culling frustum starts from the same
 * settings, and onCreated() registers the camera with the world's RenderWorld, which main() asks.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/render/render_world.h"

#include <span>

namespace engine {

inline constexpr EnumEntry<CameraClearFlags> kClearNames[] = {
    {CameraClearFlags::Sky, "Sky"}, {CameraClearFlags::SolidColor, "SolidColor"}};
inline auto enumEntries(CameraClearFlags) {
    return std::span(kClearNames);
}

CameraSettings Camera::settings() const {
    // The viewport is not set here and keeps its default, the whole target.
    CameraSettings s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    s.fieldOfView = fieldOfView;
    s.nearClip = nearClip;
    s.farClip = farClip;
    s.clear = clearFlags == CameraClearFlags::Sky ? CameraClear::Sky : CameraClear::Color;
    s.clearColor = backgroundColor;
    s.cullingMask = cullingMask.value;
    return s;
}

Frustum Camera::frustum(float aspect) const {
    CameraSettings s = settings();
    // This replaces the angle, so it must exceed fieldOfView to widen the culling.
    if (cullFieldOfView > 0.0f) s.fieldOfView = cullFieldOfView;
    return Frustum::fromCamera(s, aspect);
}

Camera* Camera::main(World& world) {
    return RenderWorld::of(world).mainCamera();
}

void Camera::onCreated() {
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void Camera::reflect(Reflector& r) {
    r("fieldOfView", fieldOfView)("nearClip", nearClip)("farClip", farClip);
    r("clearFlags", clearFlags)("backgroundColor", backgroundColor)("depth", depth);
    r("cullingMask", cullingMask)("cullFieldOfView", cullFieldOfView);
}

}  // namespace engine
