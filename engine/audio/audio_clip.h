#pragma once
// A mono sound held in memory as float samples in [-1, 1]. Clips are shared
// read-only between sources (std::shared_ptr<const AudioClip>) so a clip
// stays alive while anything still plays it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    // Samples outside [-1, 1] are clamped and non-finite ones become 0, so a
    // clip never carries values that would blow up a mixer.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int sampleRate,
                                                        std::span<const float> samples);
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int sampleRate,
                                                        std::vector<float>&& samples);
    static std::shared_ptr<const AudioClip> fromInt16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }  ///< Hz
    std::size_t sampleCount() const { return samples_.size(); }
    float lengthSeconds() const;  ///< s
    std::span<const float> samples() const { return samples_; }

    // Unique for the life of the process; back-ends key their upload cache on
    // it and watch weak_from_this() to free an upload once the clip is gone.
    std::uint64_t serial() const { return serial_; }

    AudioClip(std::string name, int sampleRate, std::vector<float>&& samples);

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
    std::uint64_t serial_;
};

}  // namespace engine
