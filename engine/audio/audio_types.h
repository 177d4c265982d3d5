#pragma once
// Plain records shared by the audio system and its back-ends. No back-end
// type appears here, so callers stay the same with or without a device.

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

namespace engine {

class AudioClip;

// Names a source in an AudioSystem. A destroyed source's id stays invalid
// even after its slot is reused.
struct SourceId {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t index = kNone;
    std::uint32_t generation = 0;

    bool valid() const { return index != kNone; }
    bool operator==(const SourceId&) const = default;
};

enum class AudioBackendKind {
    Auto,    ///< OpenAL when a device opens, otherwise silent
    Null,    ///< always silent; for headless runs and tests
    OpenAl,  ///< OpenAL only; failing to open is logged as an error
};

struct AudioSettings {
    AudioBackendKind backend = AudioBackendKind::Auto;
    int maxSources = 192;       ///< pooled sources, play-at-point ones included
    int maxOneShotVoices = 48;  ///< one-shots sounding at once across all sources
};

struct OneShotRecord {
    std::shared_ptr<const AudioClip> clip;
    float volume = 0.0f;  ///< 0..1, as passed to playOneShot
};

struct SourceState {
    static constexpr int kOneShotHistory = 8;

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  ///< 0..1
    float pitch = 1.0f;   ///< playback rate; 1 plays the clip as recorded
    bool loop = false;
    bool playOnCreation = false;  ///< kept for the component; the system does not act on it
    float spatialBlend = 0.0f;    ///< 0 = 2D (follows the listener), 1 = fully 3D
    glm::vec3 position{0.0f};     ///< m, world
    float minDistance = 1.0f;     ///< m, full volume inside this distance
    float maxDistance = 500.0f;   ///< m, no further attenuation past this distance
    bool playing = false;
    float time = 0.0f;       ///< s into the clip
    bool temporary = false;  ///< made by playClipAtPoint; frees itself when done

    int oneShotCount = 0;    ///< one-shots ever played on this source
    int oneShotsActive = 0;  ///< one-shots sounding now
    std::array<OneShotRecord, kOneShotHistory> recentOneShots{};  ///< ring of the latest plays

    // The n-th one-shot ever played (0-based), or null once it has left the ring.
    const OneShotRecord* oneShot(int n) const {
        if (n < 0 || n >= oneShotCount || n < oneShotCount - kOneShotHistory) return nullptr;
        return &recentOneShots[static_cast<std::size_t>(n % kOneShotHistory)];
    }
};

struct ListenerState {
    glm::vec3 position{0.0f};             ///< m, world
    glm::vec3 forward{0.0f, 0.0f, 1.0f};  ///< unit, world
    glm::vec3 up{0.0f, 1.0f, 0.0f};       ///< unit, world
    float volume = 1.0f;                  ///< 0..1, scales everything heard
};

// What a back-end needs to sound one voice (a source's main clip or a one-shot).
struct VoiceParams {
    const AudioClip* clip = nullptr;
    float gain = 1.0f;   ///< 0..1
    float pitch = 1.0f;  ///< playback rate
    bool loop = false;
    float spatialBlend = 0.0f;   ///< 0..1
    glm::vec3 position{0.0f};    ///< m, world
    float minDistance = 1.0f;    ///< m
    float maxDistance = 500.0f;  ///< m
};

}  // namespace engine
