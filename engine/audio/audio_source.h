#pragma once
// A sound on a scene object. The component keeps the authored settings and
// owns one source of its world's audio system; every setter is passed on at
// once, and the state read back (playing, time, one-shots) comes from the
// system, so it reads the same with or without a device.
//
// A source plays on creation when asked to and it has a clip; it stops
// while its component is disabled or its object inactive, and plays again
// on return when it plays on creation (both seen at the end of the frame).
// Removing the component frees the source. Components of templates hold
// settings only.

#include <cstdint>

#include "engine/audio/audio_types.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class AudioClipAsset;
class AudioSystem;
class AudioWorld;
class World;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    AudioClipAsset* clip() const { return clip_.get(); }
    /// A different clip stops the source and rewinds it.
    void setClip(AudioClipAsset* clip);
    float volume() const { return volume_; }  ///< 0..1
    void setVolume(float volume);
    float pitch() const { return pitch_; }  ///< playback rate, 0..AudioSystem::kMaxPitch
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play);
    float spatialBlend() const { return spatialBlend_; }  ///< 0 = 2D .. 1 = fully 3D
    void setSpatialBlend(float blend);
    float minDistance() const { return minDistance_; }  ///< m
    float maxDistance() const { return maxDistance_; }  ///< m
    void setDistanceRange(float minDistance, float maxDistance);

    /// Starts the clip from its current time (restarts it when playing).
    /// A disabled component or an inactive object plays nothing.
    void play();
    void stop();  ///< also rewinds
    bool isPlaying() const;
    float time() const;  ///< s into the clip
    void setTime(float seconds);

    /// Plays `clip` once on top of the main clip, scaled by this source's volume.
    void playOneShot(AudioClipAsset* clip, float volume = 1.0f);

    /// A fully 3D sound at `position` that frees itself when it ends. Returns
    /// its id (invalid without a clip or when every source is in use).
    static SourceId PlayClipAtPoint(World& world, AudioClipAsset* clip, const Vec3& position,
                                    float volume = 1.0f);

    /// The system's view of this source: null before it has one. On the
    /// silent back-end sources are placed here, when read, and not each frame.
    const SourceState* state() const;
    SourceId sourceId() const { return id_; }

    void onCreated() override;
    void onRemoved() override;
    void reflect(Reflector& r) override;

private:
    friend class AudioWorld;

    bool ensureSource();
    void pushSettings();
    void releaseSource();
    AudioSystem* audioSystem() const;

    Ref<AudioClipAsset> clip_;
    float volume_ = 1.0f;  ///< 0..1
    float pitch_ = 1.0f;   ///< playback rate
    bool loop_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;   ///< 0 = 2D .. 1 = 3D
    float minDistance_ = 1.0f;    ///< m, full volume inside
    float maxDistance_ = 500.0f;  ///< m, no further fading past

    AudioWorld* audio_ = nullptr;  ///< set once registered; the world's system outlives us
    SourceId id_;
    bool wasActive_ = false;  ///< activity seen at the last audio frame
    // The transform's change count when the source was last placed, so an
    // unmoved source is not placed again.
    mutable std::uint32_t placedChanges_ = 0;
    mutable bool placed_ = false;
};

}  // namespace engine
