#pragma once
// Ambience: the player's car entering the volume starts both sounds.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}

class Sound_trigger : public engine::Component {
public:
    engine::Ref<engine::AudioSource> birds_sound_1, birds_sound_2;

    void onVolumeEntered(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;
};
