/*
 * Finds how far a view must back off for car and trailer to fit the picture. RigBox joins both
 * into one car-local box, and FitScale pushes the view outwards in steps until fits accepts all
 * corners.
 */
#include "kit/player/camera_framing.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

namespace {
// Steps tried between 1 and kMaxScale; the view glides there, so a step a
// little beyond the tightest fit is no harm.
constexpr float kScaleStep = 0.05f;

// The box is centred on the origin, so view is relative to its centre. The bits of i pick the
// signs: 5 gives +x, -y, +z.
bool fits(const engine::Vec3& extents, const engine::Vec3& view, const engine::Quat& toView,
          float tanHalfHeight, float tanHalfWidth) {
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 corner{(i & 1) ? extents.x : -extents.x,
                                  (i & 2) ? extents.y : -extents.y,
                                  (i & 4) ? extents.z : -extents.z};
        // The view looks along its local +z.
        const engine::Vec3 q = toView * (corner - view);
        if (q.z <= 0) return false;
        if (std::abs(q.y) > q.z * tanHalfHeight || std::abs(q.x) > q.z * tanHalfWidth) return false;
    }
    return true;
}
}  // namespace

engine::Aabb CameraFraming::RigBox(const engine::Aabb& carBounds,
                                   const engine::Aabb& trailerBounds) {
    // Only the trailer's size counts: it is placed straight behind the car, on the same floor,
    // however it is turned.
    const engine::Vec3 trailer = trailerBounds.size();
    const float halfWidth = std::max(carBounds.extents().x, trailer.x * 0.5f);
    const float centreX = carBounds.center().x;
    const float floor = carBounds.min.y;
    engine::Aabb box;
    box.min = {centreX - halfWidth, floor, carBounds.min.z - trailer.z};
    box.max = {centreX + halfWidth, std::max(carBounds.max.y, floor + trailer.y), carBounds.max.z};
    return box;
}

float CameraFraming::FitScale(const engine::Vec3& extents, const engine::Vec3& viewPosition,
                              const engine::Quat& viewRotation, float fov, float aspect,
                              float fill) {
    // The clamp keeps the tangent finite and positive.
    const float tanHalfHeight = std::tan(glm::radians(std::clamp(fov, 1.0f, 170.0f)) * 0.5f) * fill;
    const float tanHalfWidth = tanHalfHeight * std::max(aspect, 0.1f);
    const engine::Quat toView = engine::rot::inverse(viewRotation);
    for (float s = 1; s < kMaxScale; s += kScaleStep)
        if (fits(extents, viewPosition * s, toView, tanHalfHeight, tanHalfWidth)) return s;
    // No step fitted, so the limit is used.
    return kMaxScale;
}

}  // namespace Torvek
