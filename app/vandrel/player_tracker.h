#pragma once
// Follows the player's car through a run for the report: which car it is,
// where it is, how fast it goes, how far it has driven and when it finished. The distance is
// the car's speed integrated over game time frame by frame, so a reset or a
// respawn, which moves the car without driving it, adds nothing.

#include "engine/core/component.h"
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
    /// s of game time when the player's car first reached the finish; < 0 before.
    double FinishTime() const { return finishTime_; }
    /// s of real time from `start` to this tracker's first frame; < 0 before it.
    double SecondsToFirstFrame(std::chrono::steady_clock::time_point start) const;

    void onFrame() override;

private:
    double distance_ = 0;     ///< m
    double finishTime_ = -1;  ///< s
    std::optional<std::chrono::steady_clock::time_point> firstFrame_;
};
