#pragma once
// Follows the player's car through a run for the report: which car it is,
// where it is, how fast it goes and how far it has driven. The distance is
// the car's speed integrated over game time frame by frame, so a reset or a
// respawn, which moves the car without driving it, adds nothing. It also
// keeps the hardest knock another car has given it, and when it finished.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <chrono>
#include <optional>
#include <string>

namespace Torvek {
class CarController;
}

class PlayerTracker : public engine::Component {
public:
    /// The player's car now; null when the level has none.
    Torvek::CarController* Car() const;
    double DistanceDriven() const { return distance_; }  ///< m, over the whole run
    /// The player's car has entered a finish-line volume of the level.
    bool Finished() const;
    /// m/s, the largest closing speed of a contact begun with another car.
    float HardestCarHit() const { return hardestCarHit_; }
    /// s of game time when the car first reached a finish line; −1 before.
    double FinishTime() const { return finishTime_; }
    /// s of real time from `start` to this tracker's first frame; < 0 before it.
    double SecondsToFirstFrame(std::chrono::steady_clock::time_point start) const;

    void onFrame() override;
    void onRemoved() override;

private:
    void Watch(Torvek::CarController* car);

    double distance_ = 0;      ///< m
    float hardestCarHit_ = 0;  ///< m/s
    double finishTime_ = -1;   ///< s of game time
    std::optional<std::chrono::steady_clock::time_point> firstFrame_;
    engine::Ref<Torvek::CarController> watched_;
    engine::Subscription hitSubscription_;
};
