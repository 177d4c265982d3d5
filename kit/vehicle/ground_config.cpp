/*
 * Tells whether a ground record was filled in and hands its fields to the reflector.
 */
#include "kit/vehicle/ground_config.h"

#include "engine/audio/audio_clip_asset.h"

namespace Torvek {

// Each field is compared with its default, so a caption alone makes a record count. A new field
// needs its test here too.
bool GroundConfig::IsEmpty() const {
    return Caption.empty() && !IdleAudioClip && !SlipAudioClip && !IdleParticles &&
           !SlipParticles && !TemperatureDependent && !SpeedDependent && WheelStiffness == 0 &&
           RollingResistanceScale == 1;
}

void GroundConfig::reflect(engine::Reflector& r) {
    r("Caption", Caption);
    r("IdleAudioClip", IdleAudioClip);
    r("SlipAudioClip", SlipAudioClip);
    r("IdleParticles", IdleParticles);
    r("SlipParticles", SlipParticles);
    r("TemperatureDependent", TemperatureDependent);
    r("SpeedDependent", SpeedDependent);
    r("WheelStiffness", WheelStiffness);
    r("RollingResistanceScale", RollingResistanceScale);
}

}  // namespace Torvek
