/*
 * Supplies the filters, unit conversions and finishing steps that the sound generators share. A
 * filter is designed from a frequency and a q through rbj and set, and can be retuned while it
 * runs. The finishing steps work on whole sample lists in place, and cope with empty ones.
 */
#include "engine/audio/synth_tools.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

namespace {

struct Rbj {
    float cosw, alpha;
};

Rbj rbj(float hz, float q) {
    // Keeps the frequency below half the sample rate and q above zero, so alpha stays positive and
    // set never divides by zero.
    const float w = kTwoPi * std::clamp(hz, 10.0f, 0.45f * kSampleRate) / kSampleRate;
    return {std::cos(w), std::sin(w) / (2.0f * std::max(q, 0.05f))};
}

}  // namespace

// Writes only the coefficients, so setBandPass can retune a running filter without clearing its
// history.
void Biquad::set(float b0, float b1, float b2, float a0, float a1, float a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

Biquad Biquad::lowPass(float cutoffHz, float q) {
    const Rbj r = rbj(cutoffHz, q);
    Biquad f;
    f.set((1 - r.cosw) / 2, 1 - r.cosw, (1 - r.cosw) / 2, 1 + r.alpha, -2 * r.cosw, 1 - r.alpha);
    return f;
}

Biquad Biquad::highPass(float cutoffHz, float q) {
    const Rbj r = rbj(cutoffHz, q);
    Biquad f;
    f.set((1 + r.cosw) / 2, -(1 + r.cosw), (1 + r.cosw) / 2, 1 + r.alpha, -2 * r.cosw, 1 - r.alpha);
    return f;
}

Biquad Biquad::bandPass(float centreHz, float q) {
    Biquad f;
    f.setBandPass(centreHz, q);
    return f;
}

void Biquad::setBandPass(float centreHz, float q) {
    const Rbj r = rbj(centreHz, q);
    set(r.alpha, 0, -r.alpha, 1 + r.alpha, -2 * r.cosw, 1 - r.alpha);
}

float noteHz(int midiNote) {
    return 440.0f * std::exp2((midiNote - 69) / 12.0f);
}

float seconds(std::size_t sample) {
    return static_cast<float>(sample) / kSampleRate;
}

// Rounds to the nearest sample; a negative time gives 0.
std::size_t samplesFor(float s) {
    return static_cast<std::size_t>(std::lround(std::max(0.0f, s) * kSampleRate));
}

std::vector<float> loopByCrossfade(std::vector<float>&& extended, std::size_t length,
                                   std::size_t crossfade) {
    const std::size_t spare = extended.size() > length ? extended.size() - length : 0;
    // Limits the fade to samples that exist on both sides.
    crossfade = std::min({crossfade, length, spare});
    for (std::size_t i = 0; i < crossfade; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(crossfade);
        const float tail = extended[length + i];
        // The start begins almost wholly as the tail, which continues the loop's last sample. The
        // squares of the two weights add up to 1, so unrelated noise keeps its loudness
        // throughout.
        extended[i] = extended[i] * std::sin(a * kPi * 0.5f) + tail * std::cos(a * kPi * 0.5f);
    }
    extended.resize(length);
    return std::move(extended);
}

void normalise(std::vector<float>& samples, float peak) {
    float largest = 0.0f;
    for (float s : samples) largest = std::max(largest, std::abs(s));
    // Silence stays silent, with no division by zero.
    if (largest <= 0.0f) return;
    const float gain = peak / largest;
    for (float& s : samples) s *= gain;
}

void fadeIn(std::vector<float>& samples, float s) {
    const std::size_t n = std::min(samplesFor(s), samples.size());
    for (std::size_t i = 0; i < n; ++i) samples[i] *= static_cast<float>(i) / n;
}

void fadeOut(std::vector<float>& samples, float s) {
    const std::size_t n = std::min(samplesFor(s), samples.size());
    // The last sample is always multiplied by 0: four samples get 0.75, 0.5, 0.25 and 0.
    const std::size_t start = samples.size() - n;
    for (std::size_t i = 0; i < n; ++i)
        samples[start + i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
}

}  // namespace engine::synth
