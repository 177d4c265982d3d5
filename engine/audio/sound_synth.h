#pragma once
// The game's sounds, made from code instead of shipped as files. Every
// generator is deterministic for a given seed. Loops join seamlessly: tones
// hold a whole number of cycles over the loop, noise is cross-faded from its
// own continuation.
//
// A generator returns a recipe: the clip's length, known without making it,
// and the maker. The game's clips are deferred, so a sound costs nothing
// until something first plays it, and a silent run never makes any.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace engine::synth {

using Clip = std::shared_ptr<const AudioClip>;

struct Recipe {
    std::string name;
    std::size_t sampleCount = 0;               ///< samples at kSampleRate
    std::function<std::vector<float>()> make;  ///< exactly sampleCount samples

    Clip deferred() const;  ///< samples made on the first samples() call
    Clip now() const;       ///< samples made here, as many as make returns
};

constexpr float kEngineBaseFrequency = 100.0f;  ///< Hz, fundamental of "engine" at pitch 1

Recipe engineNote(std::uint32_t seed);     ///< loop, harmonic engine tone
Recipe tyreRoll(std::uint32_t seed);       ///< loop, low rumble of rolling tyres
Recipe tyreSkid(std::uint32_t seed);       ///< loop, squeal
Recipe tyreDirtRoll(std::uint32_t seed);   ///< loop, rolling on gravel, sand or grass
Recipe tyreDirtSlide(std::uint32_t seed);  ///< loop, sliding on loose ground
Recipe tyreSnowRoll(std::uint32_t seed);   ///< loop, rolling on packed snow
Recipe tyreIceSlide(std::uint32_t seed);   ///< loop, sliding on ice
Recipe impact(bool heavy, std::uint32_t seed);
Recipe scrape(std::uint32_t seed);        ///< loop, metal on ground
Recipe wind(std::uint32_t seed);          ///< loop
Recipe turboWhistle(std::uint32_t seed);  ///< loop
Recipe turboBlowOff(std::uint32_t seed);
Recipe nitrous(std::uint32_t seed);                ///< loop, hiss
Recipe backfire(int variant, std::uint32_t seed);  ///< variant 1..3
Recipe coins(std::uint32_t seed);
Recipe applause(std::uint32_t seed);
Recipe musicLoop(std::uint32_t seed);  ///< loop, four bars
Recipe ambience(std::uint32_t seed);   ///< loop, outdoor bed with birds

}  // namespace engine::synth
