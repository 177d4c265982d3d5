#pragma once
// The game's sounds, made from code at start-up instead of shipped as files.
// Every generator is deterministic for a given seed. Loops join seamlessly:
// tones hold a whole number of cycles over the loop, noise is cross-faded
// from its own continuation.

#include <cstdint>
#include <memory>

namespace engine {
class AudioClip;
}

namespace engine::synth {

using Clip = std::shared_ptr<const AudioClip>;

constexpr float kEngineBaseFrequency = 100.0f;  ///< Hz, fundamental of "engine" at pitch 1

Clip engineNote(std::uint32_t seed);     ///< loop, harmonic engine tone
Clip tyreRoll(std::uint32_t seed);       ///< loop, low rumble of rolling tyres
Clip tyreSkid(std::uint32_t seed);       ///< loop, squeal
Clip tyreDirtRoll(std::uint32_t seed);   ///< loop, rolling on gravel, sand or grass
Clip tyreDirtSlide(std::uint32_t seed);  ///< loop, sliding on loose ground
Clip tyreSnowRoll(std::uint32_t seed);   ///< loop, rolling on packed snow
Clip tyreIceSlide(std::uint32_t seed);   ///< loop, sliding on ice
Clip impact(bool heavy, std::uint32_t seed);
Clip scrape(std::uint32_t seed);        ///< loop, metal on ground
Clip wind(std::uint32_t seed);          ///< loop
Clip turboWhistle(std::uint32_t seed);  ///< loop
Clip turboBlowOff(std::uint32_t seed);
Clip nitrous(std::uint32_t seed);                ///< loop, hiss
Clip backfire(int variant, std::uint32_t seed);  ///< variant 1..3
Clip coins(std::uint32_t seed);
Clip applause(std::uint32_t seed);
Clip musicLoop(std::uint32_t seed);  ///< loop, four bars
Clip ambience(std::uint32_t seed);   ///< loop, outdoor bed with birds

}  // namespace engine::synth
