/*
 * Runs a fixed pool of source slots and a fixed set of one-shot voices over one back-end. Most
 * setters only change a slot's SourceState and mark it dirty; update then sends the changes, moves
 * the clocks and frees what has ended. Starting, stopping and seeking reach the back-end
 * immediately. A source's main clip uses its slot index as the voice number, and one-shots are
 * numbered after all the slots. Calls find their slot through an id with a generation, so a stale
 * id has no effect.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_maker.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Setters pass the current value as fallback, so a non-finite volume leaves it alone. playOneShot
// passes 0 instead, which makes such a play silent.
float unitRange(float v, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0f, 1.0f);
}

std::unique_ptr<AudioBackend> chooseBackend(const AudioSettings& settings) {
    if (settings.backend == AudioBackendKind::Null) return std::make_unique<NullAudioBackend>();
    std::string error;
    // Each source and each one-shot has a voice of its own, so the device is asked for the sum:
    // 192 + 48 = 240 with the default settings. If opening fails, both remaining kinds fall back
    // to silence and differ only in how it is logged.
    auto backend = openOpenAlBackend(settings.maxSources + settings.maxOneShotVoices, error);
    if (backend) return backend;
    if (settings.backend == AudioBackendKind::OpenAl)
        Log::error("Audio: could not open OpenAL ({0}); running silent", error);
    else
        Log::info("Audio: running silent ({0})", error);
    return std::make_unique<NullAudioBackend>();
}

}  // namespace

AudioSystem::AudioSystem(AudioSettings settings) : settings_(settings) {
    // Both sizes are raised to at least 1 before the back-end is chosen from them. playOneShot
    // relies on this, since it takes voice 0 as its first candidate without checking that one
    // exists.
    settings_.maxSources = std::max(1, settings_.maxSources);
    settings_.maxOneShotVoices = std::max(1, settings_.maxOneShotVoices);
    backend_ = chooseBackend(settings_);
    slots_.resize(static_cast<std::size_t>(settings_.maxSources));
    freeSlots_.reserve(slots_.size());
    // Indices are pushed from high to low because createSource pops from the back: three slots
    // give the list 2, 1, 0, and slot 0 is handed out first. This keeps live slots at the low end,
    // where update walks.
    for (std::size_t i = slots_.size(); i-- > 0;)
        freeSlots_.push_back(static_cast<std::uint32_t>(i));
    oneShots_.resize(static_cast<std::size_t>(settings_.maxOneShotVoices));
    backend_->setListener(listener_);
    if (!backend_->silent()) clipMaker_ = std::make_unique<ClipMaker>();
    null_ = dynamic_cast<NullAudioBackend*>(backend_.get()) != nullptr;
}

AudioSystem::~AudioSystem() {
    // Voices are stopped before any member is destroyed. The back-end receives clips as raw
    // pointers, and the slots and one-shot voices that keep those clips alive are destroyed before
    // backend_ is.
    for (std::size_t i = 0; i < oneShots_.size(); ++i) stopOneShot(i);
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].alive && slots_[i].state.playing) backend_->stop(static_cast<int>(i));
}

const char* AudioSystem::backendName() const {
    return backend_->name();
}
bool AudioSystem::silent() const {
    return backend_->silent();
}

void AudioSystem::finishMakingClips() {
    if (clipMaker_) clipMaker_->waitIdle();
}

void AudioSystem::prepareClip(const std::shared_ptr<const AudioClip>& clip) {
    if (clipMaker_) clipMaker_->request(clip);
}

// A default id fails the range check, as kNone is past any slot. A destroyed source fails the
// generation check: once {3, 0} is released, slot 3 has generation 1 and the old id finds nothing.
AudioSystem::Slot* AudioSystem::find(SourceId id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

const AudioSystem::Slot* AudioSystem::find(SourceId id) const {
    return const_cast<AudioSystem*>(this)->find(id);
}

SourceId AudioSystem::createSource() {
    if (freeSlots_.empty()) {
        if (!poolFullReported_)
            Log::error("Audio: all {0} sources are in use; sound dropped", slots_.size());
        poolFullReported_ = true;
        return {};
    }
    poolFullReported_ = false;
    const std::uint32_t index = freeSlots_.back();
    freeSlots_.pop_back();
    Slot& slot = slots_[index];
    // Only the state is reset. The generation must carry on from the last release, or ids from
    // earlier uses of the slot would match again.
    slot.state = SourceState{};
    slot.alive = true;
    slot.dirty = false;
    slotsEnd_ = std::max(slotsEnd_, index + 1);
    return {index, slot.generation};
}

void AudioSystem::destroySource(SourceId id) {
    if (find(id) != nullptr) release(id.index);
}

void AudioSystem::release(std::uint32_t index) {
    Slot& slot = slots_[index];
    // One-shots go first: stopOneShot lowers the count in this slot's state, so doing it after the
    // reset below would leave the count negative.
    for (std::size_t i = 0; i < oneShots_.size(); ++i)
        if (oneShots_[i].owner == index) stopOneShot(i);
    if (slot.state.playing) backend_->stop(static_cast<int>(index));
    slot.state = SourceState{};  // drops the clip references
    slot.alive = false;
    ++slot.generation;
    // The freed slot is the next one handed out. slotsEnd_ then drops past every dead slot at the
    // tail: with only 0 and 5 alive it is 6, and releasing 5 brings it down to 1.
    freeSlots_.push_back(index);
    while (slotsEnd_ > 0 && !slots_[slotsEnd_ - 1].alive) --slotsEnd_;
}

bool AudioSystem::alive(SourceId id) const {
    return find(id) != nullptr;
}

void AudioSystem::setClip(SourceId id, const std::shared_ptr<const AudioClip>& clip) {
    Slot* slot = find(id);
    // Setting the same clip again leaves playback and time untouched.
    if (slot == nullptr || slot->state.clip == clip) return;
    // The voice is stopped before the clip is replaced below, since the slot may hold the last
    // reference to the samples being played.
    if (slot->state.playing) backend_->stop(static_cast<int>(id.index));
    slot->state.playing = false;
    slot->state.time = 0.0f;
    slot->state.clip = clip;
    prepareClip(clip);
}

void AudioSystem::setVolume(SourceId id, float volume) {
    if (Slot* slot = find(id)) {
        slot->state.volume = unitRange(volume, slot->state.volume);
        slot->dirty = true;
    }
}

void AudioSystem::setPitch(SourceId id, float pitch) {
    if (Slot* slot = find(id)) {
        if (std::isfinite(pitch)) slot->state.pitch = std::clamp(pitch, 0.0f, kMaxPitch);
        slot->dirty = true;
    }
}

void AudioSystem::setLoop(SourceId id, bool loop) {
    if (Slot* slot = find(id)) {
        slot->state.loop = loop;
        slot->dirty = true;
    }
}

void AudioSystem::setPlayOnCreation(SourceId id, bool play) {
    if (Slot* slot = find(id)) slot->state.playOnCreation = play;
}

void AudioSystem::setSpatialBlend(SourceId id, float blend) {
    if (Slot* slot = find(id)) {
        slot->state.spatialBlend = unitRange(blend, slot->state.spatialBlend);
        slot->dirty = true;
    }
}

void AudioSystem::setPosition(SourceId id, glm::vec3 position) {
    Slot* slot = find(id);
    // One bad coordinate rejects the whole position, so the source stays where it was.
    if (slot == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
        return;
    slot->state.position = position;
    slot->dirty = true;
}

void AudioSystem::setDistanceRange(SourceId id, float minDistance, float maxDistance) {
    Slot* slot = find(id);
    if (slot == nullptr || !std::isfinite(minDistance) || !std::isfinite(maxDistance)) return;
    slot->state.minDistance = std::max(minDistance, 0.01f);
    slot->state.maxDistance = std::max(maxDistance, slot->state.minDistance);
    slot->dirty = true;
}

void AudioSystem::play(SourceId id) {
    Slot* slot = find(id);
    if (slot == nullptr || !slot->state.clip) return;
    const int voice = static_cast<int>(id.index);
    if (slot->state.playing) {
        backend_->stop(voice);
        slot->state.time = 0.0f;
    }
    // A stopped source starts at the stored time, so setTime(2) followed by play() begins 2 s in;
    // playing it again while it sounds restarts at 0. The start carries the full parameters, which
    // is why dirty can be cleared.
    backend_->start(voice, mainParams(*slot), slot->state.time);
    slot->state.playing = true;
    slot->dirty = false;
}

// Only the main clip stops. One-shots layered on the source sound on to their end.
void AudioSystem::stop(SourceId id) {
    Slot* slot = find(id);
    if (slot == nullptr) return;
    if (slot->state.playing) backend_->stop(static_cast<int>(id.index));
    slot->state.playing = false;
    slot->state.time = 0.0f;
}

bool AudioSystem::isPlaying(SourceId id) const {
    const Slot* slot = find(id);
    return slot != nullptr && slot->state.playing;
}

float AudioSystem::time(SourceId id) const {
    const Slot* slot = find(id);
    return slot != nullptr ? slot->state.time : 0.0f;
}

void AudioSystem::setTime(SourceId id, float seconds) {
    Slot* slot = find(id);
    if (slot == nullptr || !slot->state.clip || !std::isfinite(seconds)) return;
    const float length = slot->state.clip->lengthSeconds();
    // The time is held just short of the end: 5 s into a 2 s clip becomes about 1.999999. The
    // inner max keeps the upper bound from going below 0 for an empty clip, as std::clamp requires
    // ordered bounds.
    slot->state.time = std::clamp(seconds, 0.0f, std::max(0.0f, length - 1e-6f));
    if (slot->state.playing)
        backend_->setTime(static_cast<int>(id.index), mainParams(*slot), slot->state.time);
}

int AudioSystem::oneShotVoiceNumber(std::size_t index) const {
    // With 192 sources, one-shot 0 is voice 192, so the two ranges never overlap.
    return settings_.maxSources + static_cast<int>(index);
}

void AudioSystem::stopOneShot(std::size_t index) {
    OneShotVoice& voice = oneShots_[index];
    // An idle voice is left alone, so both counters go down exactly once for each one-shot
    // started.
    if (voice.owner == SourceId::kNone) return;
    backend_->stop(oneShotVoiceNumber(index));
    if (voice.owner < slots_.size()) --slots_[voice.owner].state.oneShotsActive;
    voice.clip.reset();
    voice.owner = SourceId::kNone;
    --oneShotVoicesSounding_;
}

void AudioSystem::playOneShot(SourceId id, const std::shared_ptr<const AudioClip>& clip,
                              float volume) {
    Slot* slot = find(id);
    if (slot == nullptr || !clip) return;
    volume = unitRange(volume, 0.0f);

    SourceState& state = slot->state;
    // The count before the increment is this play's number and picks its ring entry: the ninth
    // play, number 8, lands in entry 0 and replaces the first. The record also keeps its clip
    // alive until it is overwritten or the slot is reset.
    state.recentOneShots[static_cast<std::size_t>(state.oneShotCount %
                                                  SourceState::kOneShotHistory)] = {clip, volume};
    ++state.oneShotCount;

    // A free voice, or else the one that has sounded longest.
    std::size_t chosen = 0;
    // The first idle voice ends the search. Otherwise the lowest order wins: with busy voices of
    // order 5, 3 and 9, the second is taken.
    for (std::size_t i = 0; i < oneShots_.size(); ++i) {
        if (oneShots_[i].owner == SourceId::kNone) {
            chosen = i;
            break;
        }
        if (oneShots_[i].order < oneShots_[chosen].order) chosen = i;
    }
    // For an idle voice this does nothing. For a busy one it settles the count of the previous
    // owner, which may be this same source, before the voice changes hands.
    stopOneShot(chosen);
    OneShotVoice& voice = oneShots_[chosen];
    voice.clip = clip;
    voice.owner = id.index;
    voice.volume = volume;
    voice.time = 0.0f;
    voice.order = ++oneShotOrder_;
    ++state.oneShotsActive;
    ++oneShotVoicesSounding_;
    // The owner must be set by now, because oneShotParams reads the slot's settings through it.
    backend_->start(oneShotVoiceNumber(chosen), oneShotParams(voice), 0.0f);
}

SourceId AudioSystem::playClipAtPoint(const std::shared_ptr<const AudioClip>& clip,
                                      glm::vec3 position, float volume) {
    if (!clip) return {};
    const SourceId id = createSource();
    if (!id.valid()) return id;
    ++pointPlays_;
    Slot& slot = slots_[id.index];
    // This flag makes update release the slot when nothing sounds on it any more. The settings
    // below are made before play, so the voice starts in the right place; a non-finite position or
    // volume leaves the new slot's defaults, the origin and 1.
    slot.state.temporary = true;
    slot.state.spatialBlend = 1.0f;
    setPosition(id, position);
    setVolume(id, volume);
    setClip(id, clip);
    play(id);
    return id;
}

void AudioSystem::setListenerPosition(glm::vec3 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    listener_.position = position;
    listenerMoved_ = true;
}

void AudioSystem::setListenerOrientation(glm::vec3 forward, glm::vec3 up) {
    const float fl =
        std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    const float ul = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    // A vector too short to have a direction, or a non-finite one, keeps the old orientation and
    // avoids a bad division. The vectors are normalised separately and are not made perpendicular
    // to each other.
    if (!(fl > 1e-6f) || !(ul > 1e-6f) || !std::isfinite(fl) || !std::isfinite(ul)) return;
    listener_.forward = forward / fl;
    listener_.up = up / ul;
    listenerMoved_ = true;
}

void AudioSystem::setListenerVolume(float volume) {
    listener_.volume = unitRange(volume, listener_.volume);
    listenerMoved_ = true;
}

const SourceState* AudioSystem::state(SourceId id) const {
    const Slot* slot = find(id);
    // The pointer leads into slots_, which is not resized after construction, so it stays
    // readable. Once the source is released, though, the same slot may describe another one.
    return slot != nullptr ? &slot->state : nullptr;
}

int AudioSystem::oneShotsActive() const {
    return oneShotVoicesSounding_;
}

VoiceParams AudioSystem::mainParams(const Slot& slot) const {
    const SourceState& s = slot.state;
    // The values follow the member order of VoiceParams. The clip is a raw pointer, valid only
    // while the slot holds its reference.
    return {s.clip.get(),   s.volume,   s.pitch,       s.loop,
            s.spatialBlend, s.position, s.minDistance, s.maxDistance};
}

VoiceParams AudioSystem::oneShotParams(const OneShotVoice& voice) const {
    const SourceState& s = slots_[voice.owner].state;
    // Volumes multiply: a source at 0.5 with a one-shot at 0.8 gives 0.4. Pitch, position and
    // distances are read from the owner on each call, so a one-shot follows its source; it never
    // loops.
    return {voice.clip.get(), s.volume * voice.volume, s.pitch,      false, s.spatialBlend,
            s.position,       s.minDistance,           s.maxDistance};
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    backend_->setPaused(paused);
}

int AudioSystem::trimCaches() {
    return backend_->trimCaches();
}

void AudioSystem::update(float deltaSeconds) {
    // A bad or paused step counts as zero time rather than returning, so changed settings are
    // still sent and temporary sources that have gone quiet are still released.
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0f || paused_) deltaSeconds = 0.0f;
    if (listenerMoved_) backend_->setListener(listener_);

    // Sources partly 2D sit at a point relative to the listener, so they
    // need re-placing whenever the listener moves. Silent, there is no one
    // to push settings to; the clocks below still move as a device's would.
    const bool heard = !backend_->silent();
    const auto needsPush = [this, heard](const Slot& slot) {
        const float blend = slot.state.spatialBlend;
        return heard && (slot.dirty || (listenerMoved_ && blend > 0.0f && blend < 1.0f));
    };

    // One-shots are handled before the sources for two reasons: they need the owner's dirty flag,
    // which the second loop clears, and that loop's release test needs up-to-date oneShotsActive
    // counts.
    for (std::size_t i = 0; oneShotVoicesSounding_ > 0 && i < oneShots_.size(); ++i) {
        OneShotVoice& voice = oneShots_[i];
        if (voice.owner == SourceId::kNone) continue;
        // Silent, the clock is all there is: moved as the null back-end would.
        if (null_) {
            if (!NullAudioBackend::moveClock(voice.clip.get(), slots_[voice.owner].state.pitch,
                                             false, deltaSeconds, voice.time))
                stopOneShot(i);
            continue;
        }
        const VoiceParams params = oneShotParams(voice);
        const int number = oneShotVoiceNumber(i);
        if (needsPush(slots_[voice.owner])) backend_->setParams(number, params);
        if (!backend_->advance(number, params, deltaSeconds, voice.time)) stopOneShot(i);
    }

    // Sources are handed out from the low end of the pool: the tail past the
    // last one in use is not walked.
    for (std::uint32_t i = 0; i < slotsEnd_; ++i) {
        Slot& slot = slots_[i];
        if (!slot.alive) continue;
        SourceState& s = slot.state;
        if (s.playing) {
            bool going = false;
            if (null_) {
                going = NullAudioBackend::moveClock(s.clip.get(), s.pitch, s.loop, deltaSeconds,
                                                    s.time);
            } else {
                const VoiceParams params = mainParams(slot);
                if (needsPush(slot)) backend_->setParams(static_cast<int>(i), params);
                going = backend_->advance(static_cast<int>(i), params, deltaSeconds, s.time);
            }
            // A clip that has run out is rewound as well, so the next play starts from the
            // beginning.
            if (!going) {
                backend_->stop(static_cast<int>(i));
                s.playing = false;
                s.time = 0.0f;
            }
        }
        // Cleared for stopped sources too. Nothing is lost, because play sends the full state
        // again.
        slot.dirty = false;
        // A temporary source also waits for one-shots layered on it. Releasing may lower slotsEnd_
        // during the walk, which only cuts off dead slots.
        if (s.temporary && !s.playing && s.oneShotsActive == 0) release(i);
    }

    // Reset only now, as needsPush reads it in both loops.
    listenerMoved_ = false;
    backend_->endFrame();
}

}  // namespace engine
