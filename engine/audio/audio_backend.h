#pragma once
// What the audio system asks of an output: start, stop and steer numbered
// voices, and report their clocks. Voice numbers are fixed when the system
// is made, so a back-end can pool whatever it needs per voice.

#include "engine/audio/audio_types.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    virtual bool silent() const = 0;

    virtual void start(int voice, const VoiceParams& params, float startTime) = 0;
    virtual void stop(int voice) = 0;
    virtual void setParams(int voice, const VoiceParams& params) = 0;
    virtual void setTime(int voice, const VoiceParams& params, float time) = 0;

    // Moves the voice's clock on by one frame (or reads it back from the
    // device) into `time`; returns false once the voice has finished.
    virtual bool advance(int voice, const VoiceParams& params, float deltaSeconds, float& time) = 0;

    virtual void setListener(const ListenerState& listener) = 0;

    // Once per frame after all voices were advanced.
    virtual void endFrame() {}

    // The app went to the background (true) or came back (false): the
    // device stops mixing and every voice keeps its place.
    virtual void setPaused(bool) {}
    // Frees what can be made again on the next play (uploaded clips no voice
    // holds); the number of things freed.
    virtual int trimCaches() { return 0; }
};

}  // namespace engine
