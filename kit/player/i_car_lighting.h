#pragma once
// What the driver input asks of a car's lamps. The car's lighting component
// (with the dashboard and effects, a layer above) implements it, so the
// player kit can drive the lamps without knowing that layer.

namespace Torvek {

enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };

class ICarLighting {
public:
    virtual ~ICarLighting() = default;
    /// Headlights on or off.
    virtual void SwitchMainLights() = 0;
    /// Switches to `state`, or off when that state is already on.
    virtual void TurnsEnable(TurnsStates state) = 0;
};

}  // namespace Torvek
