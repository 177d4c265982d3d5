#pragma once
// A wheel for two-wheelers: spins its own model instead of copying the
// contact model's pose.

#include "kit/vehicle/wheel.h"

namespace Torvek {

class BikeWheel : public Wheel {
public:
    float CurrentRotateAngle() const { return currentRotateAngle_; }  ///< degrees

    void MoveObject(const engine::Vec3& damageVelocity) override;
    void onFrame() override;

protected:
    float currentRotateAngle_ = 0;
};

}  // namespace Torvek
