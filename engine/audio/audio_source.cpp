/*
 * Keeps a scene sound's authored settings in a component and mirrors them onto one slot of the
 * world's AudioSystem. The slot is made lazily: ensureSource registers with the AudioWorld,
 * creates the slot and has pushSettings copy every field into it, so a setter called earlier only
 * needs to store its value. Once registered, setters store first and then forward. Both play calls
 * go through ensureSource, while stop and the playback queries merely look the slot up by id.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Non-finite input gives the fallback. The setters pass their current value there, so
// setVolume(1.5) stores 1 while setVolume(NaN) changes nothing.
float clamped(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

std::shared_ptr<const AudioClip> samplesOf(const AudioClipAsset* asset) {
    return asset ? asset->clip() : nullptr;
}

}  // namespace

AudioSource::~AudioSource() {
    releaseSource();
    if (audio_) audio_->removeSource(*this);
}

AudioSystem* AudioSource::audioSystem() const {
    return audio_ ? &audio_->system() : nullptr;
}

// Registration happens once, but the slot is created again whenever id_ no longer names a live
// one. A new slot starts with default state, hence the full push.
bool AudioSource::ensureSource() {
    if (!audio_) {
        World* w = world();
        if (!w || destroyed()) return false;
        audio_ = &AudioWorld::of(*w);
        audio_->addSource(*this);
    }
    AudioSystem& sys = audio_->system();
    if (sys.alive(id_)) return true;
    id_ = sys.createSource();
    if (!id_.valid()) return false;  // pool full, already logged; a later play tries again
    pushSettings();
    return true;
}

void AudioSource::pushSettings() {
    AudioSystem* sys = audioSystem();
    if (!sys || !id_.valid()) return;
    // If the slot already holds this clip, the system returns early, so pushing all settings again
    // does not cut off a playing sound.
    sys->setClip(id_, samplesOf(clip_.get()));
    sys->setVolume(id_, volume_);
    sys->setPitch(id_, pitch_);
    sys->setLoop(id_, loop_);
    sys->setPlayOnCreation(id_, playOnAwake_);
    sys->setSpatialBlend(id_, spatialBlend_);
    sys->setDistanceRange(id_, minDistance_, maxDistance_);
    sys->setPosition(id_, transform().position());
}

void AudioSource::releaseSource() {
    if (AudioSystem* sys = audioSystem(); sys && id_.valid()) sys->destroySource(id_);
    // With the id cleared, a second call finds nothing to destroy.
    id_ = {};
}

void AudioSource::setClip(AudioClipAsset* clip) {
    clip_.reset(clip);
    if (AudioSystem* sys = audioSystem()) sys->setClip(id_, samplesOf(clip));
}

void AudioSource::setVolume(float volume) {
    volume_ = clamped(volume, 0.0f, 1.0f, volume_);
    if (AudioSystem* sys = audioSystem()) sys->setVolume(id_, volume_);
}

void AudioSource::setPitch(float pitch) {
    pitch_ = clamped(pitch, 0.0f, AudioSystem::kMaxPitch, pitch_);
    if (AudioSystem* sys = audioSystem()) sys->setPitch(id_, pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (AudioSystem* sys = audioSystem()) sys->setLoop(id_, loop_);
}

void AudioSource::setPlayOnAwake(bool play) {
    playOnAwake_ = play;
    if (AudioSystem* sys = audioSystem()) sys->setPlayOnCreation(id_, play);
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = clamped(blend, 0.0f, 1.0f, spatialBlend_);
    if (AudioSystem* sys = audioSystem()) sys->setSpatialBlend(id_, spatialBlend_);
}

void AudioSource::setDistanceRange(float minDistance, float maxDistance) {
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance)) return;
    // The minimum is settled first because it is the floor for the maximum: (5, 2) is stored as 5
    // and 5.
    minDistance_ = std::max(minDistance, 0.01f);
    maxDistance_ = std::max(maxDistance, minDistance_);
    if (AudioSystem* sys = audioSystem()) sys->setDistanceRange(id_, minDistance_, maxDistance_);
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || !ensureSource()) return;
    AudioSystem& sys = audio_->system();
    sys.setPosition(id_, transform().position());  // it may have moved since the last frame
    sys.play(id_);
}

void AudioSource::stop() {
    if (AudioSystem* sys = audioSystem()) sys->stop(id_);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* sys = audioSystem();
    return sys && sys->isPlaying(id_);
}

float AudioSource::time() const {
    const AudioSystem* sys = audioSystem();
    return sys ? sys->time(id_) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (AudioSystem* sys = audioSystem()) sys->setTime(id_, seconds);
}

void AudioSource::playOneShot(AudioClipAsset* clip, float volume) {
    const auto samples = samplesOf(clip);
    // The clip and activity checks come before ensureSource, so a call that cannot sound takes no
    // slot from the pool.
    if (!samples || !isActiveAndEnabled() || !ensureSource()) return;
    AudioSystem& sys = audio_->system();
    sys.setPosition(id_, transform().position());
    sys.playOneShot(id_, samples, volume);
}

SourceId AudioSource::PlayClipAtPoint(World& world, AudioClipAsset* clip, const Vec3& position,
                                      float volume) {
    const auto samples = samplesOf(clip);
    if (!samples) return {};
    AudioWorld& audio = AudioWorld::of(world);
    const SourceId id = audio.system().playClipAtPoint(samples, position, volume);
    // No component owns this source. Its slot is marked temporary, and the system's update
    // releases it once it has finished.
    if (id.valid()) audio.trackPointPlay(id);
    return id;
}

const SourceState* AudioSource::state() const {
    if (!audio_) return nullptr;
    if (audio_->system().silent()) audio_->placeSource(*this);
    return audio_->system().state(id_);
}

void AudioSource::onCreated() {
    // A slot is taken even when the object is inactive or has no clip. Failure can be ignored here
    // because play() tries again.
    ensureSource();
    wasActive_ = isActiveAndEnabled();
    if (wasActive_ && playOnAwake_ && clip_) play();
}

void AudioSource::onRemoved() {
    // The slot must be released while audio_ is still set, as the system is reached through it.
    // Clearing audio_ last leaves the destructor with nothing to undo.
    releaseSource();
    if (audio_) audio_->removeSource(*this);
    audio_ = nullptr;
}

void AudioSource::reflect(Reflector& r) {
    r("clip", clip_);
    r("volume", volume_);
    r("pitch", pitch_);
    r("loop", loop_);
    r("playOnAwake", playOnAwake_);
    r("spatialBlend", spatialBlend_);
    r("minDistance", minDistance_);
    r("maxDistance", maxDistance_);
    if (!r.loading()) return;

    // Out-of-range settings are authoring mistakes; say where, keep a safe value.
    const auto check = [&r](const char* field, float& v, float lo, float hi, const char* range) {
        if (v >= lo && v <= hi) return;
        r.context().error(r.pointer() + "/" + field, std::string("expected a value in ") + range);
        v = std::clamp(v, lo, hi);
    };
    check("volume", volume_, 0.0f, 1.0f, "0..1");
    check("pitch", pitch_, 0.0f, AudioSystem::kMaxPitch, "0..8");
    check("spatialBlend", spatialBlend_, 0.0f, 1.0f, "0..1");
    check("minDistance", minDistance_, 0.01f, 1e9f, "0.01 m and up");
    // Checked after minDistance, whose corrected value is the lower bound here: a minimum of 5
    // with a maximum of 2 reports an error and sets the maximum to 5.
    check("maxDistance", maxDistance_, minDistance_, 1e9f, "minDistance and up");
    // Without a slot this does nothing; with one, the loaded values reach the system at once.
    pushSettings();
}

}  // namespace engine
