#pragma once
// A trailer that starts the level coupled to the player's car. Which car
// that is (and so where its hitch is) is known only once the level starts:
// the trailer is put with its drawbar at that car's hitch, facing the same
// way, and the car couples it as soon as it feels the drawbar. A car that
// cannot take it within a second leaves it standing, with an error line.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Torvek {
class CarController;
class TrailerController;
}  // namespace Torvek

class CoupleAtStart : public engine::Component {
public:
    static constexpr float kGiveUpTime = 1.0f;  ///< s of trying to couple
    float Gap = 0.05f;                          ///< m left between drawbar and hitch

    bool Coupled() const { return coupled_; }

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

private:
    void PlaceBehind(Torvek::CarController& car);

    engine::Ref<Torvek::TrailerController> trailer_;
    engine::Ref<Torvek::CarController> car_;
    float tried_ = 0;
    bool coupled_ = false;
};
