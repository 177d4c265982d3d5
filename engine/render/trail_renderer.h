#pragma once
// A ribbon left behind a moving object: light streaks, tyre smoke, and,
// laid flat on the ground, skid marks. Points are laid at least
// minVertexDistance apart while emitting and fade out over `time` seconds.
// Turning emission off and on again starts a new stretch: the two are joined
// by zero-width points, so no ribbon bridges the gap. The point store is
// sized to maxPoints up front; when it is full the oldest point goes.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/trail_ribbon.h"

#include <vector>

namespace engine {

class TrailRenderer : public Component {
public:
    float time = 2.0f;   ///< s, a point's life
    float width = 0.3f;  ///< m
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool emitting = true;
    float minVertexDistance = 0.25f;  ///< m
    bool flatOnGround = false;        ///< lies across the world's up instead of facing the camera
    float groundOffset = 0.03f;       ///< m, lift of flat trails against z-fighting
    int maxPoints = 256;
    bool additive = false;

    /// Ages points by dt and lays new ones at the object's position.
    void advance(float dt);
    void clear() { count_ = 0; }
    int pointCount() const { return count_; }
    int capacity() const { return static_cast<int>(points_.size()); }
    const TrailPoint& point(int i) const { return points_[static_cast<size_t>(i)]; }
    TrailRibbon ribbon() const;

    void onCreated() override;
    void onFrameEnd() override;
    void reflect(Reflector& r) override;

private:
    void ensureStore();
    void push(const Vec3& position, float w);

    std::vector<TrailPoint> points_;  ///< oldest first
    int count_ = 0;
    bool wasEmitting_ = false;
};

}  // namespace engine
