/*
 * Builds mono clips either from samples handed over at once or from a function that runs at the
 * first read. Both constructors settle rate, count and length up front, so those can be asked for
 * without making any samples. The factories all end in one of the two constructors, and samples()
 * is where a deferred clip gets filled.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {

std::atomic<std::uint64_t> nextSerial{1};

// The finite test comes first because clamp would let a NaN through; infinities become silence,
// not full scale.
float sanitise(float s) {
    if (!std::isfinite(s)) return 0.0f;
    return std::clamp(s, -1.0f, 1.0f);
}

}  // namespace

// sampleCount_ is declared before samples_, so the size is read before the vector is moved from.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float>&& samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      sampleCount_(samples.size()),
      samples_(std::move(samples)),
      serial_(nextSerial.fetch_add(1)) {
    for (float& s : samples_) s = sanitise(s);
    lengthSeconds_ = lengthOf(sampleCount_, sampleRate_);
}

AudioClip::AudioClip(std::string name, int sampleRate, std::size_t sampleCount,
                     std::function<std::vector<float>()> make)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      sampleCount_(sampleCount),
      make_(std::move(make)),
      ready_(!make_),
      serial_(nextSerial.fetch_add(1)) {
    lengthSeconds_ = lengthOf(sampleCount_, sampleRate_);
}

std::span<const float> AudioClip::samples() const {
    if (!ready_.load(std::memory_order_acquire)) {
        // Threads racing here wait for one maker. If make_ throws, the flag stays unset and the
        // next call tries again.
        std::call_once(made_, [this] {
            std::vector<float> made = make_();
            made.resize(sampleCount_, 0.0f);
            for (float& s : made) s = sanitise(s);
            samples_ = std::move(made);
            make_ = nullptr;
            // Stored last: a reader that sees true through the acquire load also sees the finished
            // samples_.
            ready_.store(true, std::memory_order_release);
        });
    }
    return samples_;
}

bool AudioClip::samplesMade() const {
    return ready_.load(std::memory_order_acquire);
}

std::shared_ptr<const AudioClip> AudioClip::deferred(std::string name, int sampleRate,
                                                     std::size_t sampleCount,
                                                     std::function<std::vector<float>()> make) {
    // Without a function there is nothing to defer, so the clip becomes silence of the promised
    // length.
    if (!make) return fromSamples(std::move(name), sampleRate, std::vector<float>(sampleCount));
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, sampleCount,
                                             std::move(make));
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int sampleRate,
                                                        std::span<const float> samples) {
    return fromSamples(std::move(name), sampleRate,
                       std::vector<float>(samples.begin(), samples.end()));
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int sampleRate,
                                                        std::vector<float>&& samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::fromInt16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples) {
    std::vector<float> converted(samples.size());
    // -32768 maps to exactly -1 and 32767 to just under 1.
    for (std::size_t i = 0; i < samples.size(); ++i) converted[i] = samples[i] / 32768.0f;
    return fromSamples(std::move(name), sampleRate, std::move(converted));
}

float AudioClip::lengthOf(std::size_t sampleCount, int sampleRate) {
    // Both constructors replace a rate of 0 or less by 44100, so this never divides by zero; 66150
    // samples at 44100 Hz give 1.5 s.
    return static_cast<float>(static_cast<double>(sampleCount) / sampleRate);
}

}  // namespace engine
