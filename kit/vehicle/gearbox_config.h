#pragma once
// Gearbox tuning of a car, authored inline on the CarController.

#include <vector>

namespace engine {
class Reflector;
}

namespace Torvek {

struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;    ///< s without drive after an upshift
    float ChangeDownGearTime = 0.2f;  ///< s without drive after a downshift
    bool AutomaticGearBox = true;     ///< automatic shifting, neutral and reverse
    float MaxForwardSlipToBlockChangeGear =
        0.5f;                       ///< smoothed slip of a drive wheel that blocks upshifts
    std::vector<float> GearsRatio;  ///< forward ratios, first gear first
    float MainRatio = 1;            ///< final drive
    float ReversGearRatio = 1;      ///< reverse, as a positive number

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
