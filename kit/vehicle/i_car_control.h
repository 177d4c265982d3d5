#pragma once
// The six values a control source hands the car every physics step. The
// driver input and the AI controls implement it; so does the scripted
// control of the test bench.

namespace Torvek {

class ICarControl {
public:
    virtual ~ICarControl() = default;

    virtual float Acceleration() const = 0;  ///< throttle pedal, 0..1
    virtual float BrakeReverse() const = 0;  ///< brake pedal, 0..1; reverse with the automatic box
    virtual float Horizontal() const = 0;    ///< steering, −1 left .. 1 right
    virtual float Pitch() const = 0;         ///< −1..1; the car does not read it
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;

    /// True when this source keeps driving its car after a player binds to
    /// it (the computer-driven racers); false when it gives way to the player.
    virtual bool KeepsCarWhenPlayerBinds() const { return false; }
};

}  // namespace Torvek
