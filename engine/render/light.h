#pragma once
// A local light at its object: head lamps (spots along the object's
// forward), brake and indicator lamps (small points).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/local_light.h"

namespace engine {

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;   ///< multiplier on colour
    float range = 10.0f;      ///< m
    float spotAngle = 30.0f;  ///< degrees, full cone

    /// The light in world space, from the current transform.
    LocalLight toLocalLight() const;

    void onCreated() override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
