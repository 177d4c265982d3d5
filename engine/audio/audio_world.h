#pragma once
// Binds a World's components to its audio system. The app picks the
// back-end once at start (install); anything that asks before that gets
// the silent one (of), so headless runs and tests never open a device.
//
// Each frame, after destruction and any scene switch (endFrame):
//   1. sources whose component went inactive or disabled stop; ones that
//      came back play again when they play on creation;
//   2. sources whose object moved take its world position (on the silent
//      back-end, which hears nothing, a source is placed only when read);
//   3. the listener takes the pose of the active listener (the one enabled
//      most recently) and the global listener volume;
//   4. the system moves every voice on by the unscaled frame time.
// A scene change frees the sources of every object that does not survive
// it, and ends play-at-point sounds.
//
// Install (or ask for) it while setting the world up: the world cannot take
// a new system while it walks its systems, as it does inside a physics step
// where contact hooks play impact sounds.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_types.h"
#include "engine/core/world_system.h"

namespace engine {

class AudioListener;
class AudioSource;
class AudioSystem;

class AudioWorld final : public WorldSystem {
public:
    explicit AudioWorld(AudioSettings settings = {AudioBackendKind::Null});
    /// Uses a system owned elsewhere; it must outlive the world.
    explicit AudioWorld(AudioSystem& borrowed);
    ~AudioWorld() override;
    AudioWorld(const AudioWorld&) = delete;
    AudioWorld& operator=(const AudioWorld&) = delete;

    /// The world's audio, made with the silent back-end on first use.
    static AudioWorld& of(World& world);
    /// Chooses the back-end; call before anything plays. A world that
    /// already has its audio keeps it (logged): its sources hold ids into
    /// that system. With a sound device, starts making the generated clips.
    static AudioWorld& install(World& world, AudioSettings settings);
    static AudioWorld& install(World& world, AudioSystem& borrowed);

    AudioSystem& system() { return *system_; }
    const AudioSystem& system() const { return *system_; }

    /// The listener the world hears through, or null when none is active.
    AudioListener* activeListener() const;
    /// Play-at-point sounds still sounding.
    int pointPlaysSounding() const;
    /// Their ids, oldest first (the debug dump and tests read their state).
    const std::vector<SourceId>& pointPlays() const { return pointPlays_; }

    void endFrame(World& world) override;
    void sceneUnloading(World& world) override;

    // For AudioSource and AudioListener.
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);
    void trackPointPlay(SourceId id);
    void listenerActivated(AudioListener& listener);
    /// Gives an active source its object's position if the object moved
    /// since the source was last placed.
    void placeSource(const AudioSource& source);

private:
    static void prepareDefaultClips(AudioSystem& system);
    void followActivity();
    void placeSources();
    void placeListener();
    void prunePointPlays();

    std::unique_ptr<AudioSystem> owned_;
    AudioSystem* system_ = nullptr;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<SourceId> pointPlays_;
    std::uint64_t activationCounter_ = 0;
    const World* world_ = nullptr;        ///< set by the first frame
    std::uint64_t followedLiveness_ = 0;  ///< the world's liveness count at the last follow
    bool membersAdded_ = true;            ///< sources or listeners added since then
};

}  // namespace engine
