#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_world.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// One value for the whole game, as the mute button expects.
float globalVolume = 1.0f;
}  // namespace

float AudioListener::volume() {
    return globalVolume;
}

void AudioListener::setVolume(float volume) {
    if (std::isfinite(volume)) globalVolume = std::clamp(volume, 0.0f, 1.0f);
}

AudioListener::~AudioListener() {
    leave();
}

bool AudioListener::isActive() const {
    return audio_ && audio_->activeListener() == this;
}

void AudioListener::onCreated() {
    World* w = world();
    if (!w || audio_) return;
    audio_ = &AudioWorld::of(*w);
    audio_->addListener(*this);
}

void AudioListener::onRemoved() {
    leave();
}

void AudioListener::leave() {
    if (audio_) audio_->removeListener(*this);
    audio_ = nullptr;
}

}  // namespace engine
