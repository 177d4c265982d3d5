/*
 * Plays voices through OpenAL, with one AL source per voice and one uploaded buffer per clip.
 * start attaches a clip's buffer to the voice's source, detach lets it go, and a user count on
 * each buffer tells dropBuffers which may be deleted. Sources are made on first use and kept until
 * the back-end is destroyed, while buffers are dropped from time to time or on request. Positions
 * and directions have their z flipped on the way to OpenAL.
 */
#include "engine/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/quiet_sound_libraries.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// The game's frame is left-handed with z forward; OpenAL's is right-handed
// with -z forward, so z flips on the way in.
void toAl(glm::vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// A vector too short to have a direction comes back as zero instead of being divided by almost
// nothing.
glm::vec3 normalised(glm::vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 1e-6f ? v / len : glm::vec3(0.0f);
}

glm::vec3 cross(glm::vec3 a, glm::vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(glm::vec3 a, glm::vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// About two seconds at 60 frames a second.
constexpr int kPurgeEveryFrames = 120;

class OpenAlAudioBackend final : public AudioBackend {
public:
    OpenAlAudioBackend(ALCdevice* device, ALCcontext* context, int voiceCount)
        : device_(device), context_(context), voices_(static_cast<std::size_t>(voiceCount)) {
        // Clamped means a source nearer than its minDistance gets no louder and one beyond its
        // maxDistance gets no quieter.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // OpenAL holds an error until it is read, so this clears any left over from setting up.
        alGetError();
        if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
            devicePause_ =
                reinterpret_cast<DeviceCall>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
            deviceResume_ =
                reinterpret_cast<DeviceCall>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        }
    }

    // The order matters: OpenAL will not delete a buffer still attached to a source, a context
    // should not be current when it is destroyed, and the device closes only after its context is
    // gone.
    ~OpenAlAudioBackend() override {
        for (Voice& v : voices_) {
            if (v.source == 0) continue;
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (auto& [serial, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }
    bool silent() const override { return false; }

    void start(int voice, const VoiceParams& params, float startTime) override {
        Voice& v = voices_[static_cast<std::size_t>(voice)];
        if (!ensureSource(v) || params.clip == nullptr) return;
        // Stops the voice and gives back its old buffer before the new one is counted. If the
        // upload then fails, the voice stays stopped and advance reports it as ended.
        detach(v);
        const ALuint buffer = bufferFor(*params.clip);
        if (buffer == 0) return;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        v.clipSerial = params.clip->serial();
        // bufferFor has just made or found this entry. The count keeps dropBuffers away from it
        // until detach lowers it again.
        ++buffers_[v.clipSerial].users;
        // The source may still carry the gain, pitch and position of its last clip, so the new
        // ones go in before it plays.
        setParams(voice, params);
        // An offset into the attached buffer, so it has to follow the attaching.
        alSourcef(v.source, AL_SEC_OFFSET, startTime);
        alSourcePlay(v.source);
    }

    void stop(int voice) override { detach(voices_[static_cast<std::size_t>(voice)]); }

    void setParams(int voice, const VoiceParams& p) override {
        const ALuint source = voices_[static_cast<std::size_t>(voice)].source;
        // A voice that has never had a source has nothing to set; start applies the parameters
        // once it has one.
        if (source == 0) return;
        alSourcef(source, AL_GAIN, p.gain);
        alSourcef(source, AL_PITCH, p.pitch);
        alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
        ALfloat pos[3];
        if (p.spatialBlend >= 1.0f) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            toAl(p.position, pos);
        } else {
            // OpenAL has no blend between 2D and 3D: a part-2D source is
            // placed that fraction of the way out from the listener's head.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            // At a blend of 0.5, a point 10 units to the listener's right is placed 5 units to the
            // right; at 0 it sits at the head and has no direction. The pose used is the one from
            // the last setListener, so the result holds for that pose until setParams runs again.
            toAl(listenerRelative(p.position) * p.spatialBlend, pos);
        }
        alSourcefv(source, AL_POSITION, pos);
    }

    void setTime(int voice, const VoiceParams&, float time) override {
        const ALuint source = voices_[static_cast<std::size_t>(voice)].source;
        if (source != 0) alSourcef(source, AL_SEC_OFFSET, time);
    }

    bool advance(int voice, const VoiceParams&, float, float& time) override {
        const ALuint source = voices_[static_cast<std::size_t>(voice)].source;
        if (source == 0) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A paused source still counts as playing, otherwise its voice would be ended while the
        // app is paused.
        if (state != AL_PLAYING && state != AL_PAUSED) return false;
        ALfloat offset = 0.0f;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        // Taken from the device instead of summed from frame times, so the voice's clock stays
        // with what is heard.
        time = offset;
        return true;
    }

    void setListener(const ListenerState& l) override {
        // Kept because listenerRelative needs the pose when a part-2D source is placed.
        listener_ = l;
        ALfloat pos[3];
        toAl(l.position, pos);
        ALfloat orientation[6];
        toAl(l.forward, orientation);
        // OpenAL takes the orientation as six floats, forward first and then up.
        toAl(l.up, orientation + 3);
        alListenerfv(AL_POSITION, pos);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, l.volume);
    }

    void endFrame() override {
        if (++framesSincePurge_ < kPurgeEveryFrames) return;
        framesSincePurge_ = 0;
        dropBuffers(false);
    }

    void setPaused(bool paused) override {
        // A paused device stops the mixer thread, which a phone asks of an
        // app in the background; without the extension, pause the sources.
        if (devicePause_ != nullptr && deviceResume_ != nullptr) {
            (paused ? devicePause_ : deviceResume_)(device_);
            return;
        }
        for (Voice& v : voices_) {
            if (v.source == 0) continue;
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING) alSourcePause(v.source);
            // Only paused sources are resumed; playing a stopped one would start its clip again
            // from the beginning.
            if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
        }
    }

    int trimCaches() override { return dropBuffers(true); }

private:
    // Deletes uploaded clips no voice holds: those whose clip is gone, or
    // with `evenLive` also those a later play would upload again.
    int dropBuffers(bool evenLive) {
        int dropped = 0;
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // A buffer with users is kept even when its clip has expired, since a voice is still
            // playing from it.
            if (it->second.users == 0 && (evenLive || it->second.clip.expired())) {
                alDeleteBuffers(1, &it->second.buffer);
                // erase returns the next entry, so the iterator is moved on by hand only in the
                // other branch.
                it = buffers_.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        return dropped;
    }

    struct Voice {
        ALuint source = 0;
        std::uint64_t clipSerial = 0;  ///< 0 when no buffer is attached
    };
    // One uploaded clip, found by the clip's serial. The weak pointer lets the clip be freed while
    // its upload is cached, and its expiry is what marks the upload for purging.
    struct Buffer {
        ALuint buffer = 0;
        std::weak_ptr<const AudioClip> clip;
        int users = 0;  ///< voices with it attached
    };

    bool ensureSource(Voice& v) {
        if (v.source != 0) return true;
        // Clears older errors so that the check below speaks only for alGenSources.
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            // Logged once, although each later start on a voice without a source tries again.
            if (!sourceFailureReported_)
                Log::error("Audio: OpenAL ran out of sources; some sounds are silent");
            sourceFailureReported_ = true;
            return false;
        }
        return true;
    }

    void detach(Voice& v) {
        if (v.source == 0) return;
        // OpenAL refuses to change the buffer of a playing source, so the stop comes before the
        // buffer is taken off.
        alSourceStop(v.source);
        if (v.clipSerial != 0) {
            alSourcei(v.source, AL_BUFFER, 0);
            auto it = buffers_.find(v.clipSerial);
            if (it != buffers_.end()) --it->second.users;
            // Zero marks the voice as holding nothing, so a second detach does not lower the count
            // twice.
            v.clipSerial = 0;
        }
    }

    // Uploads a clip the first time it is played; later plays reuse it.
    ALuint bufferFor(const AudioClip& clip) {
        auto found = buffers_.find(clip.serial());
        if (found != buffers_.end()) return found->second.buffer;

        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        // 16-bit: OpenAL keeps a buffer in the format it is given, and
        // float would double it for nothing an ear can tell.
        const auto samples = clip.samples();
        // A member, so its memory is reused from one upload to the next.
        scratch_.resize(samples.size());
        // Full scale is 1, so a sample of 0.5 becomes 16384. Samples have to stay within -1 and 1
        // to fit 16 bits.
        for (std::size_t i = 0; i < samples.size(); ++i)
            scratch_[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
        // OpenAL copies the data during this call, which leaves scratch_ free for the next clip.
        alBufferData(buffer, AL_FORMAT_MONO16, scratch_.data(),
                     static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)),
                     clip.sampleRate());
        // Covers both the buffer's creation and the upload, as the first error stays until read. A
        // failure is not cached, so the next play of the clip tries again.
        if (alGetError() != AL_NO_ERROR) {
            Log::error("Audio: could not upload clip {0}", clip.name());
            if (buffer != 0) alDeleteBuffers(1, &buffer);
            return 0;
        }
        // Starts with no users; start adds the first one after attaching it.
        buffers_[clip.serial()] = {buffer, clip.weak_from_this(), 0};
        return buffer;
    }

    // The point in the listener's own frame (x right, y up, z forward).
    glm::vec3 listenerRelative(glm::vec3 world) const {
        const glm::vec3 forward = normalised(listener_.forward);
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0), the right-hand side in the
        // game's left-handed frame.
        const glm::vec3 right = normalised(cross(listener_.up, forward));
        // Rebuilt from the other two axes, so the frame stays square even when the listener's up
        // is not quite perpendicular to forward.
        const glm::vec3 up = cross(forward, right);
        const glm::vec3 d = world - listener_.position;
        return {dot(d, right), dot(d, up), dot(d, forward)};
    }

    using DeviceCall = void(ALC_APIENTRY*)(ALCdevice*);

    ALCdevice* device_;
    ALCcontext* context_;
    DeviceCall devicePause_ = nullptr;
    DeviceCall deviceResume_ = nullptr;
    std::vector<Voice> voices_;
    std::unordered_map<std::uint64_t, Buffer> buffers_;
    std::vector<std::int16_t> scratch_;
    ListenerState listener_;
    int framesSincePurge_ = 0;
    bool sourceFailureReported_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> openOpenAlBackend(int voiceCount, std::string& error) {
    quietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        error = "the default output device did not open";
        return nullptr;
    }
    // Pairs of name and value ended by a zero. Clips are uploaded as mono, so one mono source is
    // asked for per voice.
    const ALCint attributes[] = {ALC_MONO_SOURCES, voiceCount, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        error = "no context on the output device";
        // Only the context can be missing here, so it is checked; it has to go before the device
        // closes.
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::info("Audio: playing through {0}", deviceName != nullptr ? deviceName : "OpenAL");
    return std::make_unique<OpenAlAudioBackend>(device, context, voiceCount);
}

}  // namespace engine
