#pragma once
// A mono sound held in memory as float samples in [-1, 1]. Clips are shared
// read-only between sources (std::shared_ptr<const AudioClip>) so a clip
// stays alive while anything still plays it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    /// A clip whose samples are made on first use, so a long generated clip
    /// costs nothing in a run that never plays it (a silent one); its length
    /// is known up front, and what `make` returns is cut or padded to it.
    static std::shared_ptr<const AudioClip> deferred(std::string name, int sampleRate,
                                                     std::size_t sampleCount,
                                                     std::function<std::vector<float>()> make);
    static std::shared_ptr<const AudioClip> fromInt16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }  ///< Hz
    std::size_t sampleCount() const { return sampleCount_; }
    float lengthSeconds() const { return lengthSeconds_; }  ///< s
    /// Makes a deferred clip's samples on the first call (from any thread).
    std::span<const float> samples() const;
    /// False for a deferred clip whose samples nobody has asked for yet.
    bool samplesMade() const;

    // Unique for the life of the process; back-ends key their upload cache on
    // it and watch weak_from_this() to free an upload once the clip is gone.
    std::uint64_t serial() const { return serial_; }

    AudioClip(std::string name, int sampleRate, std::vector<float>&& samples);
    AudioClip(std::string name, int sampleRate, std::size_t sampleCount,
              std::function<std::vector<float>()> make);

private:
    static float lengthOf(std::size_t sampleCount, int sampleRate);

    std::string name_;
    int sampleRate_;
    std::size_t sampleCount_;
    float lengthSeconds_ = 0;  ///< s, worked out once: every voice's clock asks each frame
    mutable std::vector<float> samples_;
    mutable std::function<std::vector<float>()> make_;  ///< empty once made
    mutable std::once_flag made_;
    mutable std::atomic<bool> ready_{true};
    std::uint64_t serial_;
};

}  // namespace engine
