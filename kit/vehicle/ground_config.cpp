#include "kit/vehicle/ground_config.h"

#include "engine/audio/audio_clip_asset.h"

namespace Torvek {

bool GroundConfig::IsEmpty() const {
    return Caption.empty() && !IdleAudioClip && !SlipAudioClip && !IdleParticles &&
           !SlipParticles && !TemperatureDependent && !SpeedDependent && WheelStiffness == 0;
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
}

}  // namespace Torvek
