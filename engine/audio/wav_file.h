#pragma once
// Reading and writing 16-bit PCM WAV files. Multi-channel files are mixed
// down to mono on load, since every clip the game plays is mono.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioClip;

struct WavLoadResult {
    std::shared_ptr<const AudioClip> clip;  ///< null when loading failed
    std::string error;                      ///< names the file and the reason
};

namespace wav {

WavLoadResult parse(std::string name, std::span<const std::uint8_t> bytes);
WavLoadResult load(const std::string& path);

// Writes the clip as mono 16-bit PCM; returns false (and logs) on failure.
bool write(const std::string& path, const AudioClip& clip);

}  // namespace wav
}  // namespace engine
