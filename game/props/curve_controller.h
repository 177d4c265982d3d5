#pragma once
// Bends the drawn world: drives the shader values "_CurvatureX",
// "_CurvatureY" and "_Dist", easing the bends toward targets that flip sign
// now and then (sideways every 4 × TimeToChange s, up and down every
// TimeToChange s), and rolls the main camera with the sideways bend.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

class CurveController : public engine::Component {
public:
    static constexpr float kStartRange = 0.002f;     ///< |start bend| at most
    static constexpr float kRollPerCurve = 2000.0f;  ///< degrees of camera roll per unit of bend
    static constexpr float kRollRate = 10.0f;        ///< 1/s, how fast the roll follows

    float startX = 0, startY = 0;        ///< replaced by random values at creation
    float CurveX = 0, CurveY = 0;        ///< the bends now
    float EndX = 0.002f, EndY = 0.002f;  ///< −0.004..0.004
    float SpeedToChange = 0.1f;          ///< 1/s, 0.001..0.9
    float TimeToChange = 10.0f;          ///< s, 5.001..50.1
    float TargetX = 0, TargetY = 0;
    float Distance = 0;  ///< −20..20
    bool canUpdate = true;

    /// The last created instance in this world.
    static CurveController* Static(engine::World& world);

    void XCurve();
    void YCurve();

    void onCreated() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Transform* camera() const;
    engine::Ref<engine::Transform> camTrans_;
};
