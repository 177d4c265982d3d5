#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_world.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// One value for the whole world, as the mute button expects.
struct ListenerVolume {
    float value = 1.0f;
};
// Outside any world (set-up before the world exists).
thread_local ListenerVolume t_outside;

ListenerVolume& slot() {
    World* w = World::current();
    return w ? w->service<ListenerVolume>() : t_outside;
}
}  // namespace

float AudioListener::volume() {
    return slot().value;
}

void AudioListener::setVolume(float volume) {
    if (std::isfinite(volume)) slot().value = std::clamp(volume, 0.0f, 1.0f);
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
