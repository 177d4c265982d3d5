#pragma once
// A ground surface: the tyre stiffness it gives and the sounds and particles
// the wheels make on it.

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

#include <string>

namespace engine {
class AudioClipAsset;
class ParticleEmitter;
}  // namespace engine

namespace Torvek {

struct GroundConfig {
    std::string Caption;                                       ///< for authors
    engine::Ref<engine::AudioClipAsset> IdleAudioClip;         ///< rolling sound
    engine::Ref<engine::AudioClipAsset> SlipAudioClip;         ///< skid sound
    engine::PrefabRef<engine::ParticleEmitter> IdleParticles;  ///< while rolling
    engine::PrefabRef<engine::ParticleEmitter> SlipParticles;  ///< while slipping
    bool TemperatureDependent = false;  ///< particle output scales with tyre temperature
    bool SpeedDependent = false;        ///< rolling particles scale with speed, full at 30 m/s
    float WheelStiffness = 0;           ///< stiffness of both friction curves on this surface
    float RollingResistanceScale = 1;   ///< multiplies the tyres' rolling resistance here

    /// Nothing authored at all: the record stands for "no configuration".
    bool IsEmpty() const;

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
