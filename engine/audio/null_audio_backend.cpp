/*
 * Moves a voice's clock without any device and reports whether the voice still plays.
 */
#include "engine/audio/null_audio_backend.h"

#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {

bool NullAudioBackend::advance(int, const VoiceParams& params, float deltaSeconds, float& time) {
    return moveClock(params.clip, params.pitch, params.loop, deltaSeconds, time);
}

bool NullAudioBackend::moveClock(const AudioClip* clip, float pitch, bool loop, float deltaSeconds,
                                 float& time) {
    if (clip == nullptr) return false;
    const float length = clip->lengthSeconds();
    // An empty clip ends its voice at once, which also keeps a zero length out of fmod below.
    if (length <= 0.0f) return false;
    // At pitch 1.5 a 0.02 s frame moves the clip on by 0.03 s.
    time += deltaSeconds * pitch;
    if (loop) {
        // fmod gives back a time already inside the clip unchanged.
        if (!(std::abs(time) < length)) time = std::fmod(time, length);
        return true;
    }
    return time < length;
}

}  // namespace engine
