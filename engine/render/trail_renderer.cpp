/*
 * Records where a moving object has been and hands the points out as a ribbon. At each frame end
 * advance() ages the points, drops the expired ones and, while emitting, adds one if the object
 * has moved far enough. Points lie oldest first in a store sized ahead, with count_ of them in
 * use.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_world.h"

#include <algorithm>

namespace engine {

void TrailRenderer::ensureStore() {
    // Sized to the maximum, and again only when the maximum is changed.
    const auto n = static_cast<size_t>(std::clamp(maxPoints, 4, 16384));
    if (points_.size() == n) return;
    points_.resize(n);
    count_ = std::min(count_, static_cast<int>(n));
}

void TrailRenderer::push(const Vec3& position, float w) {
    if (count_ == capacity()) {
        // A full store gives up its oldest point, and the rest shift down by one.
        std::copy(points_.begin() + 1, points_.begin() + count_, points_.begin());
        --count_;
    }
    points_[static_cast<size_t>(count_++)] = {position, w, 0.0f};
}

void TrailRenderer::advance(float dt) {
    ensureStore();
    int expired = 0;
    for (int i = 0; i < count_; ++i) {
        TrailPoint& p = points_[static_cast<size_t>(i)];
        p.age += dt;
        // No point is older than the one before it, so the last expired index ends the run to
        // drop: 5 points with 2 expired leave 3.
        if (p.age >= time) expired = i + 1;
    }
    if (expired > 0) {
        std::copy(points_.begin() + expired, points_.begin() + count_, points_.begin());
        count_ -= expired;
    }
    const bool on = emitting && isActiveAndEnabled();
    if (on) {
        Vec3 here = transform().position();
        if (flatOnGround) here.y += groundOffset;
        if (!wasEmitting_ && count_ > 0) {
            // Close the old stretch and open the new one with zero-width points.
            push(points_[static_cast<size_t>(count_ - 1)].position, 0.0f);
            // With zero width at both ends, the span across the gap does not show.
            push(here, 0.0f);
            push(here, width);
        } else if (count_ == 0 || vec::distance(points_[static_cast<size_t>(count_ - 1)].position,
                                                here) >= minVertexDistance) {
            // Distance counts from the last stored point, not the last frame, so slow movement
            // still adds up to a new point.
            push(here, width);
        }
    }
    wasEmitting_ = on;
}

TrailRibbon TrailRenderer::ribbon() const {
    TrailRibbon r;
    // Borrowed, not copied: a later advance() shifts these points in place.
    r.points = std::span<const TrailPoint>(points_.data(), static_cast<size_t>(count_));
    r.lifetime = time;
    r.startColor = startColor;
    r.endColor = endColor;
    r.faceCamera = !flatOnGround;
    r.blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    return r;
}

void TrailRenderer::onCreated() {
    ensureStore();
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void TrailRenderer::onFrameEnd() {
    if (World* w = world()) advance(w->time().deltaTime);
}

void TrailRenderer::reflect(Reflector& r) {
    r("time", time)("width", width)("startColor", startColor)("endColor", endColor);
    r("emitting", emitting)("minVertexDistance", minVertexDistance);
    r("flatOnGround", flatOnGround)("groundOffset", groundOffset)("maxPoints", maxPoints);
    r("additive", additive);
}

}  // namespace engine
