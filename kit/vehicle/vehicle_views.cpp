// The parts of VehicleController that read its renderers: the default view,
// the measured box and the throttled visibility test.

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "kit/vehicle/vehicle_controller.h"

#include <algorithm>

namespace Torvek {

void VehicleController::AssignBaseViews() {
    bool any = false;
    for (const auto& v : BaseViews) any = any || static_cast<bool>(v);
    if (any) return;
    BaseViews.clear();
    if (auto* r = gameObject().getComponentInChildren<engine::MeshRenderer>())
        BaseViews.emplace_back(r);
}

void VehicleController::ComputeBounds() {
    engine::Transform& t = transform();
    const engine::Quat remembered = t.rotation();
    t.setRotation(engine::rot::identity);
    engine::Aabb box;
    for (engine::MeshRenderer* r : gameObject().getComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->enabled()) continue;
        const engine::Aabb b = r->worldBounds();
        if (!b.empty()) box.grow(b);
    }
    if (!box.empty()) {
        // The centre goes into the vehicle's space; the extents stay world-sized.
        const engine::Vec3 centre = t.inverseTransformPoint(box.center());
        box = engine::Aabb::fromCenterExtents(centre, box.extents());
        const engine::Vec3 size = box.size();
        size_ = std::max({size.x, size.y, size.z});
    } else {
        size_ = 0;
    }
    bounds_ = box;
    t.setRotation(remembered);
}

bool VehicleController::AnyBaseViewVisible() const {
    for (const auto& v : BaseViews)
        if (v && v->isVisible()) return true;
    return false;
}

}  // namespace Torvek
