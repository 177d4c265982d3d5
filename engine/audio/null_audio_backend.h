#pragma once
// The silent back-end: no device, only clocks. A voice's time moves by
// frame time × pitch, and a clip that does not loop ends after its length,
// so headless runs and tests see the same playing state a device would give.

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool silent() const override { return true; }

    void start(int, const VoiceParams&, float) override {}
    void stop(int) override {}
    void setParams(int, const VoiceParams&) override {}
    void setTime(int, const VoiceParams&, float) override {}
    bool advance(int voice, const VoiceParams& params, float deltaSeconds, float& time) override;
    void setListener(const ListenerState&) override {}

    /// What advance does with a voice's clip, pitch and loop; the audio
    /// system calls it straight when it runs silent.
    static bool moveClock(const AudioClip* clip, float pitch, bool loop, float deltaSeconds,
                          float& time);
};

}  // namespace engine
