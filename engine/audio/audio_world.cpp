/*
 * Keeps a world's sources, listeners and play-at-point voices in step with one audio system, owned
 * or borrowed. Components are held as raw pointers until they are removed, and point plays only as
 * ids, which can go dead before they are pruned. endFrame drives the work: it settles which
 * components are active, places the sources and the listener, moves the voices on and drops
 * finished ids. A world that already has its audio gets that one back from of and install, so the
 * first back-end chosen stays.
 */
#include "engine/audio/audio_world.h"

#include <algorithm>

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/default_clips.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

namespace {

constexpr std::size_t kExpectedSources = 256;
constexpr std::size_t kExpectedListeners = 8;

template <class T>
void eraseOne(std::vector<T*>& list, T* item) {
    // The last entry fills the gap, so removal moves one pointer but does not keep the list's
    // order. An item that is not in the list changes nothing.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

AudioWorld::AudioWorld(AudioSettings settings)
    : owned_(std::make_unique<AudioSystem>(settings)), system_(owned_.get()) {
    sources_.reserve(kExpectedSources);
    listeners_.reserve(kExpectedListeners);
    // The floor of 1 keeps a zero or negative maxSources from turning into no capacity or a huge
    // unsigned one.
    pointPlays_.reserve(static_cast<std::size_t>(std::max(1, settings.maxSources)));
}

AudioWorld::AudioWorld(AudioSystem& borrowed) : system_(&borrowed) {
    sources_.reserve(kExpectedSources);
    listeners_.reserve(kExpectedListeners);
    pointPlays_.reserve(kExpectedSources);
}

AudioWorld::~AudioWorld() {
    // The world frees its objects before its systems; this only guards
    // against a component outliving us some other way.
    for (AudioSource* s : sources_) {
        // The voice goes first, while its id is still known. Clearing the id and the pointer then
        // leaves a component that outlives this object with nothing stale to call through.
        system_->destroySource(s->id_);
        s->id_ = {};
        s->audio_ = nullptr;
    }
    for (AudioListener* l : listeners_) l->audio_ = nullptr;
    for (SourceId id : pointPlays_) system_->destroySource(id);
}

AudioWorld& AudioWorld::of(World& world) {
    if (AudioWorld* audio = world.system<AudioWorld>()) return *audio;
    return world.addSystem<AudioWorld>();
}

AudioWorld& AudioWorld::install(World& world, AudioSettings settings) {
    if (AudioWorld* audio = world.system<AudioWorld>()) {
        Log::error("Audio: the world already has its audio ({0}); keeping it",
                   audio->system().backendName());
        return *audio;
    }
    AudioWorld& audio = world.addSystem<AudioWorld>(settings);
    prepareDefaultClips(audio.system());
    return audio;
}

void AudioWorld::prepareDefaultClips(AudioSystem& system) {
    // With a sound device every generated clip is made on the worker from
    // here on, while the first scene loads: a clip a source gets mid-race
    // (a surface's skid, the wind) or a one-shot then plays without its
    // frame stopping to make it. Silent, none is made.
    if (system.silent()) return;
    for (const DefaultClipInfo& info : defaultClipInfos()) {
        std::string why;
        // A failed load gives null and so does an asset of another type; either is passed over and
        // the remaining clips are still queued.
        const auto* asset = dynamic_cast<const AudioClipAsset*>(
            Resources::loadAsset(std::string("sounds/") + info.name, why));
        if (asset) system.prepareClip(asset->clip());
    }
}

AudioWorld& AudioWorld::install(World& world, AudioSystem& borrowed) {
    if (AudioWorld* audio = world.system<AudioWorld>()) {
        Log::error("Audio: the world already has its audio ({0}); keeping it",
                   audio->system().backendName());
        return *audio;
    }
    return world.addSystem<AudioWorld>(borrowed);
}

AudioListener* AudioWorld::activeListener() const {
    AudioListener* best = nullptr;
    // The highest activation number wins. With active listeners numbered 3 and 5 the second is
    // heard; once it goes inactive, the first is heard again without a new number.
    for (AudioListener* l : listeners_)
        if (l->wasActive_ && (!best || l->activation_ > best->activation_)) best = l;
    return best;
}

int AudioWorld::pointPlaysSounding() const {
    // Ids of finished plays stay in the list until the next prune, so its size alone would count
    // too many.
    return static_cast<int>(std::count_if(pointPlays_.begin(), pointPlays_.end(),
                                          [this](SourceId id) { return system_->alive(id); }));
}

void AudioWorld::addSource(AudioSource& source) {
    sources_.push_back(&source);
    membersAdded_ = true;
}

void AudioWorld::removeSource(AudioSource& source) {
    eraseOne(sources_, &source);
}

void AudioWorld::addListener(AudioListener& listener) {
    listeners_.push_back(&listener);
    membersAdded_ = true;
    // Recorded at once so the listener can be chosen before the next frame. followActivity then
    // sees no change and does not number it a second time.
    listener.wasActive_ = listener.isActiveAndEnabled();
    if (listener.wasActive_) listener.activation_ = ++activationCounter_;
}

void AudioWorld::removeListener(AudioListener& listener) {
    eraseOne(listeners_, &listener);
}

void AudioWorld::trackPointPlay(SourceId id) {
    // Finished ids are dropped before the list would have to grow, so it reallocates only when
    // every tracked play is still alive.
    if (pointPlays_.size() == pointPlays_.capacity()) prunePointPlays();
    pointPlays_.push_back(id);
}

void AudioWorld::prunePointPlays() {
    pointPlays_.erase(std::remove_if(pointPlays_.begin(), pointPlays_.end(),
                                     [this](SourceId id) { return !system_->alive(id); }),
                      pointPlays_.end());
}

void AudioWorld::followActivity() {
    // Activity only changes with the world's liveness count, and a source or
    // listener added since the last look may not be followed yet: otherwise
    // every entry is as last seen.
    const std::uint64_t liveness = world_ ? world_->livenessChanges() : 0;
    // The count and the flag are recorded before the loops, so a liveness change or a new member
    // that comes from a play() below is looked at next frame instead of being lost.
    if (world_ && !membersAdded_ && liveness == followedLiveness_) return;
    followedLiveness_ = liveness;
    membersAdded_ = false;
    for (AudioSource* s : sources_) {
        const bool active = s->isActiveAndEnabled();
        if (active == s->wasActive_) continue;
        s->wasActive_ = active;
        if (!active)
            system_->stop(s->id_);
        else if (s->playOnAwake_ && s->clip_)
            s->play();
    }
    for (AudioListener* l : listeners_) {
        const bool active = l->isActiveAndEnabled();
        // Only the step from inactive to active takes a new number; a listener that stays active
        // keeps its place in the order.
        if (active && !l->wasActive_) l->activation_ = ++activationCounter_;
        l->wasActive_ = active;
    }
}

void AudioWorld::placeSource(const AudioSource& s) {
    if (!s.wasActive_) return;
    const SourceState* state = system_->state(s.id_);
    // Without a state there is nothing to place. placed_ stays as it was, so a source not yet
    // placed is still tried later.
    if (!state) return;
    const Transform& t = s.transform();
    // An unchanged count skips working out the world position, which is the usual case for still
    // objects.
    if (s.placed_ && t.changeCount() == s.placedChanges_) return;
    const Vec3 position = t.position();
    s.placedChanges_ = t.changeCount();
    s.placed_ = true;
    if (position != state->position) system_->setPosition(s.id_, position);
}

void AudioWorld::placeSources() {
    for (const AudioSource* s : sources_) placeSource(*s);
}

void AudioWorld::placeListener() {
    if (const AudioListener* l = activeListener()) {
        const Transform& t = l->transform();
        const ListenerState& heard = system_->listener();
        const Vec3 position = t.position();
        if (position != heard.position) system_->setListenerPosition(position);
        const Quat rotation = t.rotation();
        const Vec3 forward = rotation * vec::forward;
        const Vec3 up = rotation * vec::up;
        // The system keeps unit vectors; compare loosely so a still
        // listener does not count as moved every frame.
        if (glm::length(forward - heard.forward) > 1e-6f || glm::length(up - heard.up) > 1e-6f)
            system_->setListenerOrientation(forward, up);
    }
    // Outside the listener check, so a change of global volume gets through even while no listener
    // is active.
    if (AudioListener::volume() != system_->listener().volume)
        system_->setListenerVolume(AudioListener::volume());
}

void AudioWorld::endFrame(World& world) {
    world_ = &world;
    // Comes first because placing reads the wasActive_ flags it sets, both to skip inactive
    // sources and to pick the listener.
    followActivity();
    // Nothing is heard on the silent back-end: sources are placed when read.
    if (!system_->silent()) placeSources();
    placeListener();
    system_->update(world.time().unscaledDeltaTime);
    // Runs after the update, which can end voices, so plays that finished this frame leave the
    // list now.
    prunePointPlays();
}

void AudioWorld::sceneUnloading(World& /*world*/) {
    for (AudioSource* s : sources_) {
        // The root object decides: a source on a child of a surviving root keeps its voice through
        // the scene change.
        if (s->transform().root().gameObject().survivesSceneLoad()) continue;
        s->releaseSource();
    }
    // Point plays have no component here to ask about survival, so all of them end.
    for (SourceId id : pointPlays_) system_->destroySource(id);
    pointPlays_.clear();
}

}  // namespace engine
