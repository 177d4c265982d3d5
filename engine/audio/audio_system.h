#pragma once
// The game's one audio system. Sources are pooled slots named by SourceId;
// each has a main clip and may layer one-shots on top. The state of every
// source lives here whatever the back-end, so a headless run (null back-end)
// can be asked what is playing, at which pitch and volume, and which
// one-shots were fired.
//
// Each frame: update(dt) moves every voice's clock on (or reads it from the
// device), pushes changed settings to the device, frees finished one-shots
// and play-at-point sources. Nothing here allocates after construction,
// except a back-end uploading a clip the first time it is played.

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_types.h"

namespace engine {

class AudioBackend;
class AudioClip;
class ClipMaker;

class AudioSystem {
public:
    explicit AudioSystem(AudioSettings settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    const char* backendName() const;
    bool silent() const;  ///< true with the null back-end
    /// With a sound device, a clip given to a source is made on a worker
    /// straight away, ready for its first play. This waits for those (a
    /// loading screen may). Silent, nothing is ever made, and this returns.
    void finishMakingClips();
    /// Makes a clip on the worker ahead of its first play (a one-shot, or a
    /// clip a source only gets later). Silent, this does nothing.
    void prepareClip(const std::shared_ptr<const AudioClip>& clip);

    // An invalid id when the pool is full (logged once per overflow run).
    SourceId createSource();
    void destroySource(SourceId id);
    bool alive(SourceId id) const;

    // A different clip stops the source and rewinds it.
    void setClip(SourceId id, const std::shared_ptr<const AudioClip>& clip);
    void setVolume(SourceId id, float volume);  ///< 0..1
    void setPitch(SourceId id, float pitch);    ///< 0..kMaxPitch
    void setLoop(SourceId id, bool loop);
    void setPlayOnCreation(SourceId id, bool play);
    void setSpatialBlend(SourceId id, float blend);                            ///< 0 = 2D .. 1 = 3D
    void setPosition(SourceId id, glm::vec3 position);                         ///< m, world
    void setDistanceRange(SourceId id, float minDistance, float maxDistance);  ///< m

    // Starts the main clip from its current time; restarts it when it is
    // already playing. Without a clip nothing plays.
    void play(SourceId id);
    void stop(SourceId id);  ///< also rewinds to 0
    bool isPlaying(SourceId id) const;
    float time(SourceId id) const;  ///< s into the main clip
    void setTime(SourceId id, float seconds);

    // Plays `clip` once at the source's place and settings without touching
    // its main clip; plays overlap. Volume is scaled by the source's volume.
    void playOneShot(SourceId id, const std::shared_ptr<const AudioClip>& clip,
                     float volume = 1.0f);

    // A temporary fully 3D source that frees itself when the clip ends.
    // Returns its id (invalid when the pool is full or there is no clip).
    SourceId playClipAtPoint(const std::shared_ptr<const AudioClip>& clip, glm::vec3 position,
                             float volume = 1.0f);

    void setListenerPosition(glm::vec3 position);
    void setListenerOrientation(glm::vec3 forward, glm::vec3 up);
    void setListenerVolume(float volume);  ///< 0..1, the global listener volume
    const ListenerState& listener() const { return listener_; }

    void update(float deltaSeconds);

    // While paused (the app is in the background) the device is silent and
    // no clock moves; play state, times and one-shots are kept for resuming.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// Drops caches the back-end can rebuild (low memory); the number freed.
    int trimCaches();

    // Read-back, for components, the debug dump and tests. Null when the
    // id is stale.
    const SourceState* state(SourceId id) const;
    int sourceCount() const { return static_cast<int>(slots_.size() - freeSlots_.size()); }
    int oneShotsActive() const;
    int pointPlayCount() const { return pointPlays_; }  ///< playClipAtPoint calls so far

    static constexpr float kMaxPitch = 8.0f;

private:
    struct Slot {
        SourceState state;
        std::uint32_t generation = 0;
        bool alive = false;
        bool dirty = false;
    };
    struct OneShotVoice {
        std::shared_ptr<const AudioClip> clip;
        std::uint32_t owner = SourceId::kNone;
        float volume = 0.0f;
        float time = 0.0f;
        std::uint64_t order = 0;
    };

    Slot* find(SourceId id);
    const Slot* find(SourceId id) const;
    VoiceParams mainParams(const Slot& slot) const;
    VoiceParams oneShotParams(const OneShotVoice& voice) const;
    int oneShotVoiceNumber(std::size_t index) const;
    void stopOneShot(std::size_t index);
    void release(std::uint32_t index);

    AudioSettings settings_;
    std::unique_ptr<AudioBackend> backend_;
    std::unique_ptr<ClipMaker> clipMaker_;  ///< only with a sound device
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<OneShotVoice> oneShots_;
    int oneShotVoicesSounding_ = 0;  ///< one-shot voices with an owner
    std::uint32_t slotsEnd_ = 0;     ///< one past the highest slot in use
    std::uint64_t oneShotOrder_ = 0;
    ListenerState listener_;
    bool listenerMoved_ = true;
    bool poolFullReported_ = false;
    bool paused_ = false;
    bool null_ = false;  ///< the null back-end: update moves its clocks itself
    int pointPlays_ = 0;
};

}  // namespace engine
