#pragma once
// Small building blocks for the sound generators: a seeded noise source,
// filters, envelopes, and helpers that make a loop join without a click.

#include <cstdint>
#include <vector>

namespace engine::synth {

constexpr int kSampleRate = 44100;  ///< Hz, every generated clip
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// xorshift32: fast, seeded, the same sequence everywhere.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        if (state_ == 0) state_ = 0x1234567u;
    }
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  ///< [0, 1)
    float signedUnit() { return unit() * 2.0f - 1.0f; }                              ///< [-1, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t state_;
};

// Second-order filter (RBJ cookbook forms), direct form I.
class Biquad {
public:
    static Biquad lowPass(float cutoffHz, float q);
    static Biquad highPass(float cutoffHz, float q);
    static Biquad bandPass(float centreHz, float q);  ///< 0 dB peak gain

    float process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    // Re-tunes a band-pass in place, keeping its memory (for sweeps).
    void setBandPass(float centreHz, float q);

private:
    void set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Frequency of a MIDI note number, 69 = A4 = 440 Hz.
float noteHz(int midiNote);

float seconds(std::size_t sample);      ///< s at kSampleRate
std::size_t samplesFor(float seconds);  ///< rounded to the nearest sample

// `extended` holds length + crossfade samples of a continuous noise-like
// signal; the tail past `length` is blended into the head with an
// equal-power fade, so sample length-1 runs on into sample 0 unbroken.
std::vector<float> loopByCrossfade(std::vector<float>&& extended, std::size_t length,
                                   std::size_t crossfade);

void normalise(std::vector<float>& samples, float peak);
void fadeIn(std::vector<float>& samples, float seconds);
void fadeOut(std::vector<float>& samples, float seconds);

}  // namespace engine::synth
