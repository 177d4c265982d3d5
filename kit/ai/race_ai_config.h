#pragma once
// Tuning of the race driver: how it treats a car ahead, and its rays.

#include "engine/core/layers.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct RaceAIConfig {
    float Aggressiveness = 0.5f;                ///< 0 matches the car ahead .. 1 ignores it
    float ObstacleHitDistance = 15;             ///< m, corner rays; the centre ray is half as long
    float HitPointHeight = 0.5f;                ///< m, ray origins above the car's origin
    engine::LayerMask ObstacleHitMask{256};     ///< layers the rays hit; layer 8 only
    float ChangeHorizontalOffsetSpeed = 3;      ///< m/s, base rate of the line's sideways move
    float OffsetForMainHitPoints = 0.7f;        ///< m outside the body's sides, front corner rays
    float OffsetForMainHitDirections = 0.8f;    ///< how strongly the corner rays turn inwards
    float OffsetForAdditionalHitPoints = 1.2f;  ///< m outside the body's sides, flank rays
    float MainHitDellayTime = 0.4f;             ///< s between front-ray updates
    float AdditionalHitDellayTime = 0.6f;       ///< s between flank-ray updates

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
