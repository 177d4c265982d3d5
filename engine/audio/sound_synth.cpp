/*
 * Builds each sound by pushing seeded noise and sine waves through filters and envelopes, then
 * scaling the result to a fixed peak. A generator only works out the sample count and returns it
 * in a Recipe, with a lambda that does the real work when called, so count and lambda must use the
 * same length. Looping noise goes through noiseLoop and tones in such loops are tuned by
 * loopFrequency, while the engine wraps its pulses round the end instead. One-shots begin with a
 * short attack or fade and end with fadeOut. Random generators and filters are created inside the
 * lambda, so calling make again repeats the same samples.
 */
#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth_tools.h"

namespace engine::synth {

namespace {

constexpr float kLoopFade = 0.25f;  ///< s of a noise loop cross-faded into its start

// Noise shaped by `shape`, made into a seamless loop of `length` seconds.
template <class Shape>
std::vector<float> noiseLoop(float length, std::uint32_t seed, Shape shape) {
    // The shape runs in order over n + fade samples, so filters it refers to carry on past the
    // loop's end and the extra samples truly continue sample n - 1. A 2 s loop is cut from 2.25 s
    // of noise. The index handed to the shape therefore goes beyond n.
    const std::size_t n = samplesFor(length);
    const std::size_t fade = samplesFor(kLoopFade);
    Rng rng(seed);
    std::vector<float> out(n + fade);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = shape(rng.signedUnit(), i);
    return loopByCrossfade(std::move(out), n, fade);
}

// A sine whose frequency is held to a whole number of cycles over `length`.
float loopFrequency(float hz, float length) {
    // Whole cycles bring the sine back to its starting phase at the seam. With 870.3 Hz over 2 s,
    // 1740.6 cycles round to 1741, which gives 870.5 Hz. Anything under half a cycle per loop
    // rounds to 0 Hz, and the length must not be zero.
    return std::round(hz * length) / length;
}

// Exponential decay with a 2 ms attack, so a one-shot never starts on a click.
float strike(float t, float decay) {
    const float attack = std::min(1.0f, t / 0.002f);
    return attack * std::exp(-t / decay);
}

// One engine loop is one second: a whole number of firing periods.
std::size_t enginePeriod() {
    // Rounded to whole samples here, so that pulse spacing and loop length rest on the same
    // number.
    return samplesFor(1.0f / kEngineBaseFrequency);
}

// Multiplies the rounded period instead of rounding a full second, so the length stays an exact
// multiple of the period even at a sample rate that 100 does not divide.
std::size_t engineLoopLength() {
    return enginePeriod() * static_cast<std::size_t>(kEngineBaseFrequency);
}

}  // namespace

// The count travels beside the maker so that the length can be known before make has run.
Clip Recipe::deferred() const {
    return AudioClip::deferred(name, kSampleRate, sampleCount, make);
}

// Takes the length from what make returns and ignores sampleCount. A recipe with no maker gives a
// clip built from an empty list.
Clip Recipe::now() const {
    return AudioClip::fromSamples(name, kSampleRate, make ? make() : std::vector<float>{});
}

Recipe engineNote(std::uint32_t seed) {
    // A four-cylinder engine heard from outside: one firing pulse every
    // period of the 100 Hz fundamental, each a thump from the block, a ring
    // of the exhaust pipe and a burst of combustion noise. The cylinders do
    // not fire quite alike and no two strokes are the same, which fills the
    // spectrum between the harmonics with the rumble a steady tone lacks.
    // One second holds exactly 100 pulses and each pulse's tail wraps round
    // to the start, so the loop has no seam.
    return {
        "engine", engineLoopLength(), [=] {
            constexpr int kCylinders = 4;
            // The pattern repeats every four pulses, 25 times a second. As 100 pulses divide by
            // four, the last pulse is cylinder 3 and the loop resumes with cylinder 0; another
            // pulse count could break the pattern at the seam.
            constexpr std::array<float, kCylinders> kCylinderGain = {1.0f, 0.86f, 0.95f, 0.82f};
            constexpr float kThumpHz =
                120.0f;  ///< block and intake, under the fundamental's 2nd harmonic
            constexpr float kThumpDecay = 0.0045f;     ///< s
            constexpr float kPipeHz = 460.0f;          ///< exhaust pipe ring
            constexpr float kPipeDecay = 0.0025f;      ///< s
            constexpr float kRaspDecay = 0.0012f;      ///< s, combustion noise after each firing
            constexpr float kStrokeVariation = 0.14f;  ///< share of a pulse's strength that varies
            constexpr float kTimingJitter =
                0.012f;  ///< share of a period a firing may come early or late
            const std::size_t period = enginePeriod();
            const std::size_t n = engineLoopLength();
            // Three periods are 30 ms, by which time the slowest part, the thump, has decayed to
            // about 0.0013 of its strength, so cutting the tail there leaves no step worth
            // hearing. Longer decays would need a longer pulse.
            const std::size_t pulseLength = 3 * period;
            Rng rng(seed);
            // One filter serves all the pulses, so its history runs on in the order they are made.
            // Reordering the random draws or the loops below changes the sound for a given seed.
            Biquad raspFilter = Biquad::bandPass(1600.0f, 0.9f);
            std::vector<float> out(n, 0.0f);
            for (std::size_t k = 0; k * period < n; ++k) {
                const float gain =
                    kCylinderGain[k % kCylinders] * (1.0f + kStrokeVariation * rng.signedUnit());
                const auto shift = static_cast<long>(
                    std::lround(kTimingJitter * static_cast<float>(period) * rng.signedUnit()));
                const float pipePhase = rng.range(-0.3f, 0.3f);
                // A firing that comes early has a negative shift, which becomes a huge unsigned
                // number. Unsigned sums wrap, and adding n first keeps the true total positive:
                // for k = 0 and a shift of -3 the start is n - 3, near the end of the loop.
                const std::size_t start = (k * period + n + static_cast<std::size_t>(shift)) % n;
                for (std::size_t i = 0; i < pulseLength; ++i) {
                    const float t = seconds(i);
                    // The pipe starts at a random phase and so not at zero; this 0.4 ms ramp hides
                    // the step that would otherwise click.
                    const float attack = std::min(1.0f, t / 0.0004f);
                    const float thump =
                        std::exp(-t / kThumpDecay) * std::sin(kTwoPi * kThumpHz * t);
                    const float pipe =
                        std::exp(-t / kPipeDecay) * std::sin(kTwoPi * kPipeHz * t + pipePhase);
                    const float rasp =
                        raspFilter.process(rng.signedUnit()) * std::exp(-t / kRaspDecay);
                    // Adds rather than assigns because each pulse outlasts its period and overlaps
                    // the next ones. The modulo carries the tails of the last pulses into the
                    // start of the loop.
                    out[(start + i) % n] += gain * attack * (thump + 0.55f * pipe + 1.4f * rasp);
                }
            }
            // The pulses can leave a constant offset. It is taken out before the tanh below, so
            // that both halves of the wave are bent about the same centre.
            float mean = 0.0f;
            for (float v : out) mean += v;
            mean /= static_cast<float>(n);
            // Soft clipping: a value of 0.1 becomes about 0.15, while 1.0 becomes only 0.91. The
            // amount of bending depends on the level reached so far, so changing the gains above
            // alters the tone and not just the loudness, which normalise sets afterwards.
            for (float& v : out) v = std::tanh(1.5f * (v - mean));
            normalise(out, 0.8f);
            return out;
        }};
}

Recipe tyreRoll(std::uint32_t seed) {
    constexpr float kLength = 2.0f;
    return {"tyre_roll", samplesFor(kLength), [=] {
                Biquad low = Biquad::lowPass(180.0f, 0.7f);
                Biquad body = Biquad::bandPass(90.0f, 2.0f);
                // The filters are held by reference, so one history runs through the whole
                // stretch, including the part cross-faded into the start.
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    return low.process(x) * 0.6f + body.process(x) * 0.8f;
                });
                normalise(out, 0.6f);
                return out;
            }};
}

Recipe tyreSkid(std::uint32_t seed) {
    constexpr float kLength = 2.0f;
    return {"skid", samplesFor(kLength), [=] {
                Biquad band = Biquad::bandPass(1300.0f, 3.0f);
                auto noise =
                    noiseLoop(kLength, seed, [&](float x, std::size_t) { return band.process(x); });
                // Brings the filtered noise to a known peak first, so that the weights in the mix
                // below mean the same for every seed.
                normalise(noise, 1.0f);
                // All three rates already fit 2 s, with 1740, 12 and 3 cycles. The rounding
                // matters once a rate or the length is changed.
                const float tone = loopFrequency(870.0f, kLength);
                const float wobble = loopFrequency(6.0f, kLength);
                const float swell = loopFrequency(1.5f, kLength);
                for (std::size_t i = 0; i < noise.size(); ++i) {
                    const float t = seconds(i);
                    // Swings the phase by 7 radians six times a second, which moves the pitch by 7
                    // * 6 = 42 Hz either way, between about 828 and 912 Hz. The whole phase is
                    // doubled for the overtone, so that it follows the same swing.
                    const float phase = kTwoPi * tone * t + 7.0f * std::sin(kTwoPi * wobble * t);
                    const float squeal = std::sin(phase) + 0.3f * std::sin(2.0f * phase);
                    // Moves between 0.6 and 1.0, three times per loop.
                    const float level = 0.8f + 0.2f * std::sin(kTwoPi * swell * t);
                    noise[i] = level * (0.6f * squeal + 0.5f * noise[i]);
                }
                normalise(noise, 0.7f);
                return noise;
            }};
}

Recipe tyreDirtRoll(std::uint32_t seed) {
    // A low rumble with loose grains ticking against the tyre and arches.
    constexpr float kLength = 2.0f;
    return {"dirt_roll", samplesFor(kLength), [=] {
                // The grains draw from their own generator, seeded differently from the noise in
                // noiseLoop, so that their timing does not repeat the noise's own draws.
                Rng grains(seed ^ 0x5bd1e995u);
                Biquad low = Biquad::lowPass(220.0f, 0.7f);
                Biquad grit = Biquad::bandPass(2600.0f, 1.8f);
                constexpr float kGrainsPerSecond = 260.0f;
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // Tests each sample against the chance of a grain in it, which averages 260
                    // grains a second at uneven intervals, whatever the sample rate.
                    const bool tick = grains.unit() < kGrainsPerSecond / kSampleRate;
                    const float grain =
                        tick ? grains.range(0.4f, 1.0f) * (grains.unit() < 0.5f ? -1 : 1) : 0;
                    // A grain is a single sample, of which the band-pass lets through only a
                    // little, spread out as a short ring. Hence the large weight beside that of
                    // the steady rumble.
                    return 0.9f * low.process(x) + 6.0f * grit.process(grain) + 0.05f * x;
                });
                normalise(out, 0.6f);
                return out;
            }};
}

Recipe tyreDirtSlide(std::uint32_t seed) {
    // A sliding tyre ploughing loose ground: broad scuffing noise that
    // swells and fades, thick with grains, and no squeal.
    constexpr float kLength = 2.0f;
    return {"dirt_slide", samplesFor(kLength), [=] {
                Rng grains(seed ^ 0x27d4eb2du);
                Biquad scuff = Biquad::bandPass(850.0f, 0.6f);
                Biquad grit = Biquad::bandPass(3200.0f, 1.2f);
                Biquad roughness = Biquad::lowPass(8.0f, 0.7f);
                constexpr float kGrainsPerSecond = 1400.0f;
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // Noise below 8 Hz is a slow wander of very small size, so it is scaled by 5.
                    // The absolute value turns dips into swells too, and the level never drops
                    // under 0.6.
                    const float level = 0.6f + 5.0f * std::abs(roughness.process(x));
                    const bool tick = grains.unit() < kGrainsPerSecond / kSampleRate;
                    const float grain =
                        tick ? grains.range(0.3f, 1.0f) * (grains.unit() < 0.5f ? -1 : 1) : 0;
                    return level * scuff.process(x) + 4.0f * grit.process(grain);
                });
                normalise(out, 0.7f);
                return out;
            }};
}

Recipe tyreSnowRoll(std::uint32_t seed) {
    // Packed snow under a tyre: a soft, muffled crunch, many small grains
    // squeezed together over a low hush, duller than gravel.
    constexpr float kLength = 2.0f;
    return {"snow_roll", samplesFor(kLength), [=] {
                Rng grains(seed ^ 0x2545f491u);
                Biquad hush = Biquad::lowPass(260.0f, 0.7f);
                Biquad crunch = Biquad::bandPass(1500.0f, 0.9f);
                Biquad soften = Biquad::lowPass(3000.0f, 0.7f);
                constexpr float kGrainsPerSecond = 900.0f;
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // At 900 a second the grains run together into a crunch, where the 260 of the
                    // gravel roll stay apart as ticks.
                    const bool tick = grains.unit() < kGrainsPerSecond / kSampleRate;
                    const float grain =
                        tick ? grains.range(0.2f, 0.7f) * (grains.unit() < 0.5f ? -1 : 1) : 0;
                    // A little of the noise joins the grains ahead of the filters, so the crunch
                    // does not fall silent between them. The low-pass after the band-pass takes
                    // the edge off each grain.
                    return 0.7f * hush.process(x) +
                           3.0f * soften.process(crunch.process(grain + 0.05f * x));
                });
                normalise(out, 0.5f);
                return out;
            }};
}

Recipe tyreIceSlide(std::uint32_t seed) {
    // A tyre sliding on ice: no squeal and no grit, a thin high hiss that
    // swells and fades as the rubber skates.
    constexpr float kLength = 2.0f;
    return {"ice_slide", samplesFor(kLength), [=] {
                Biquad hiss = Biquad::bandPass(4200.0f, 1.4f);
                Biquad air = Biquad::highPass(2500.0f, 0.7f);
                Biquad swell = Biquad::lowPass(3.0f, 0.7f);
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // The swell is applied inside the shape, before the cross-fade. Random as it
                    // is, it would jump at the seam if it were laid over the finished loop.
                    const float level = 0.5f + 6.0f * std::abs(swell.process(x));
                    return level * (hiss.process(x) + 0.3f * air.process(x));
                });
                normalise(out, 0.5f);
                return out;
            }};
}

Recipe impact(bool heavy, std::uint32_t seed) {
    // The length is fixed outside the lambda because the recipe must state its sample count before
    // anything is drawn or made.
    const float length = heavy ? 0.9f : 0.35f;
    return {heavy ? "impact_heavy" : "impact_light", samplesFor(length), [=] {
                const float thumpFrom = heavy ? 95.0f : 170.0f;
                const float thumpTo = heavy ? 40.0f : 90.0f;
                const float thumpDecay = heavy ? 0.14f : 0.05f;
                const float crackDecay = heavy ? 0.07f : 0.03f;
                const float rattleDecay = heavy ? 0.22f : 0.06f;
                Rng rng(seed);
                Biquad crack = Biquad::lowPass(heavy ? 1600.0f : 3200.0f, 0.8f);
                // Both resonances are tuned by the seed, so impacts made from different seeds ring
                // differently. These draws come before the noise, and moving them would shift
                // every later value.
                Biquad rattleA = Biquad::bandPass(rng.range(550.0f, 700.0f), 12.0f);
                Biquad rattleB = Biquad::bandPass(rng.range(2100.0f, 2500.0f), 15.0f);
                std::vector<float> out(samplesFor(length));
                float phase = 0.0f;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    // The pitch falls quickly at first and then settles: a heavy hit starts at 95
                    // Hz, is near 60 Hz after 60 ms and ends close to 40 Hz.
                    const float freq = thumpTo + (thumpFrom - thumpTo) * std::exp(-t / 0.06f);
                    // The phase is summed step by step because the frequency changes; multiplying
                    // the current frequency by t would bend the pitch wrongly.
                    phase += kTwoPi * freq / kSampleRate;
                    const float x = rng.signedUnit();
                    const float thump = std::sin(phase) * strike(t, thumpDecay);
                    const float noise = crack.process(x) * strike(t, crackDecay);
                    const float rattle =
                        (rattleA.process(x) + 0.6f * rattleB.process(x)) * strike(t, rattleDecay);
                    out[i] = thump + 0.7f * noise + 1.5f * rattle;
                }
                normalise(out, heavy ? 0.95f : 0.75f);
                // The heavy rattle still has about 0.017 of its strength at the end, so the fade
                // takes it to zero. Coming after normalise, it can only lower the peak.
                fadeOut(out, 0.02f);
                return out;
            }};
}

Recipe scrape(std::uint32_t seed) {
    constexpr float kLength = 2.0f;
    return {"scrape", samplesFor(kLength), [=] {
                Biquad a = Biquad::bandPass(1750.0f, 9.0f);
                Biquad b = Biquad::bandPass(3100.0f, 11.0f);
                Biquad c = Biquad::bandPass(4700.0f, 8.0f);
                Biquad grit = Biquad::highPass(2500.0f, 0.7f);
                Biquad roughness = Biquad::lowPass(25.0f, 0.7f);
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // Wanders at up to about 25 Hz, faster than the swell of a slide, so the metal
                    // sounds rough and juddering instead of surging.
                    const float level = 0.5f + 4.0f * std::abs(roughness.process(x));
                    return level * (a.process(x) + 0.8f * b.process(x) + 0.6f * c.process(x) +
                                    0.15f * grit.process(x));
                });
                normalise(out, 0.7f);
                return out;
            }};
}

Recipe wind(std::uint32_t seed) {
    constexpr float kLength = 4.0f;
    return {"wind", samplesFor(kLength), [=] {
                const float gust = loopFrequency(0.5f, kLength);
                const float drift = loopFrequency(0.25f, kLength);
                Biquad filter = Biquad::bandPass(500.0f, 0.8f);
                Biquad body = Biquad::lowPass(250.0f, 0.7f);
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t i) {
                    const float t = seconds(i);
                    // Retunes the filter at each sample, between 250 and 850 Hz, while it keeps
                    // its history. The drift makes one full cycle in 4 s, so the extra samples
                    // past the end use the same centre frequencies as the start they are blended
                    // with.
                    filter.setBandPass(550.0f + 300.0f * std::sin(kTwoPi * drift * t), 0.8f);
                    return filter.process(x) + 0.8f * body.process(x);
                });
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    // Two whole gusts fit the loop, so this level, from 0.4 to 1.0, can be laid
                    // over the finished noise without a step at the seam.
                    out[i] *= 0.7f + 0.3f * std::sin(kTwoPi * gust * t);
                }
                normalise(out, 0.6f);
                return out;
            }};
}

Recipe turboWhistle(std::uint32_t seed) {
    constexpr float kLength = 1.0f;
    return {"turbo", samplesFor(kLength), [=] {
                Biquad hiss = Biquad::bandPass(5000.0f, 2.0f);
                auto out =
                    noiseLoop(kLength, seed, [&](float x, std::size_t) { return hiss.process(x); });
                normalise(out, 1.0f);
                const float f = loopFrequency(2400.0f, kLength);
                const float shimmer = loopFrequency(9.0f, kLength);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    // The shimmer moves the pitch by only 0.8 * 9 = 7.2 Hz either way, which keeps
                    // a steady whistle with a slight tremble.
                    const float phase = kTwoPi * f * t + 0.8f * std::sin(kTwoPi * shimmer * t);
                    out[i] = std::sin(phase) + 0.25f * std::sin(2.0f * phase) + 0.12f * out[i];
                }
                normalise(out, 0.5f);
                return out;
            }};
}

Recipe turboBlowOff(std::uint32_t seed) {
    constexpr float kLength = 0.7f;
    return {"blowoff", samplesFor(kLength), [=] {
                Rng rng(seed);
                std::vector<float> out(samplesFor(kLength));
                Biquad band = Biquad::bandPass(3000.0f, 1.5f);
                Biquad air = Biquad::highPass(1500.0f, 0.7f);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    // The band slides from 3300 Hz down towards 700 Hz as the pressure drops,
                    // passing about 1660 Hz after 0.15 s.
                    band.setBandPass(700.0f + 2600.0f * std::exp(-t / 0.15f), 1.5f);
                    const float x = rng.signedUnit();
                    const float envelope = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.16f);
                    out[i] = envelope * (band.process(x) + 0.3f * air.process(x));
                }
                normalise(out, 0.8f);
                fadeOut(out, 0.05f);
                return out;
            }};
}

Recipe nitrous(std::uint32_t seed) {
    constexpr float kLength = 2.0f;
    return {"nitrous", samplesFor(kLength), [=] {
                Biquad high = Biquad::highPass(2200.0f, 0.7f);
                Biquad band = Biquad::bandPass(6500.0f, 1.2f);
                Biquad flutter = Biquad::lowPass(12.0f, 0.7f);
                auto out = noiseLoop(kLength, seed, [&](float x, std::size_t) {
                    // With no absolute value here, the level moves both above and below 1 and the
                    // hiss flutters about its mean loudness.
                    const float level = 1.0f + 2.0f * flutter.process(x);
                    return level * (high.process(x) + 0.7f * band.process(x));
                });
                normalise(out, 0.6f);
                return out;
            }};
}

Recipe backfire(int variant, std::uint32_t seed) {
    static const char* kNames[] = {"backfire_1", "backfire_2", "backfire_3"};
    // Clamped before the lambda copies it, so name, length and seed all use the same variant; 0
    // becomes 1 and 7 becomes 3.
    variant = std::clamp(variant, 1, 3);
    const float length = 0.2f + 0.07f * static_cast<float>(variant);
    return {kNames[variant - 1], samplesFor(length), [=] {
                // Mixing in the variant gives the three backfires different draws from one seed:
                // seed 5 leads to 156, 157 and 158.
                Rng rng(seed * 31u + static_cast<std::uint32_t>(variant));
                const float thumpHz = rng.range(65.0f, 110.0f);
                const float decay = rng.range(0.03f, 0.06f);
                // The third variant is a double pop.
                const float secondPop = variant == 3 ? rng.range(0.08f, 0.12f) : -1.0f;
                Biquad crack = Biquad::lowPass(rng.range(1800.0f, 3200.0f), 0.9f);
                std::vector<float> out(samplesFor(length));
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    float env = strike(t, decay);
                    // A negative secondPop means a single pop. The time test also keeps strike
                    // from being given a negative time.
                    if (secondPop > 0.0f && t >= secondPop)
                        env += 0.7f * strike(t - secondPop, decay * 0.8f);
                    const float x = rng.signedUnit();
                    out[i] = env * (crack.process(x) * 1.2f + std::sin(kTwoPi * thumpHz * t));
                }
                normalise(out, 0.9f);
                fadeOut(out, 0.02f);
                return out;
            }};
}

Recipe coins(std::uint32_t seed) {
    // Two bright pings a fourth apart, the usual pick-up chime.
    constexpr float kLength = 0.6f;
    return {"coins", samplesFor(kLength), [=] {
                Rng rng(seed);
                std::vector<float> out(samplesFor(kLength));
                const float first = noteHz(83) * rng.range(0.998f, 1.002f);
                const float second = noteHz(88);
                constexpr float kSecondAt = 0.08f;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const float t = seconds(i);
                    float s = 0.0f;
                    if (t < kSecondAt + 0.01f) {
                        // Closes the first note over the 10 ms after the second begins, standing
                        // at 0.5 at 0.085 s, so that it does not stop with a click.
                        const float gate = std::min(1.0f, (kSecondAt + 0.01f - t) / 0.01f);
                        s += gate * strike(t, 0.08f) *
                             (std::sin(kTwoPi * first * t) +
                              0.2f * std::sin(kTwoPi * 3.0f * first * t));
                    }
                    if (t >= kSecondAt) {
                        // Time is counted from the note's own start, so its sine begins at phase
                        // zero and its attack at silence.
                        const float u = t - kSecondAt;
                        s += strike(u, 0.15f) * (std::sin(kTwoPi * second * u) +
                                                 0.2f * std::sin(kTwoPi * 3.0f * second * u));
                    }
                    out[i] = s;
                }
                normalise(out, 0.7f);
                fadeOut(out, 0.03f);
                return out;
            }};
}

Recipe applause(std::uint32_t seed) {
    constexpr float kLength = 3.0f;
    return {"applause", samplesFor(kLength), [=] {
                Rng rng(seed);
                std::vector<float> out(samplesFor(kLength));
                Biquad bedFilter = Biquad::bandPass(1500.0f, 0.7f);
                for (float& s : out) s = 0.15f * bedFilter.process(rng.signedUnit());

                // Claps as short band-passed bursts, densest in the middle.
                const std::size_t clapLength = samplesFor(0.03f);
                float t = 0.0f;
                while (t < kLength - 0.05f) {
                    const float crowd = std::sin(kPi * t / kLength);
                    // The gap shrinks as the crowd term rises: 7 to 100 ms near the ends, about
                    // 1.5 to 23 ms in the middle. The 0.3 prevents a division by zero at the
                    // start.
                    t += rng.range(0.002f, 0.03f) / (0.3f + crowd);
                    Biquad clap = Biquad::bandPass(rng.range(800.0f, 2600.0f), 1.5f);
                    const float gain = rng.range(0.4f, 1.0f);
                    const std::size_t start = samplesFor(t);
                    // The last step can carry t past the end of the clip, so the bound on start +
                    // i both cuts off late claps and skips those that begin outside.
                    for (std::size_t i = 0; i < clapLength && start + i < out.size(); ++i)
                        out[start + i] +=
                            gain * strike(seconds(i), 0.006f) * clap.process(rng.signedUnit());
                }
                normalise(out, 0.7f);
                fadeIn(out, 0.2f);
                fadeOut(out, 0.8f);
                return out;
            }};
}

}  // namespace engine::synth
