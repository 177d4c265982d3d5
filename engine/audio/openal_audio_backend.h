#pragma once
// The OpenAL Soft back-end. Its class lives in the .cpp file so no OpenAL
// type reaches the engine's headers.

#include <memory>
#include <string>

namespace engine {

class AudioBackend;

// Opens the default output device. Returns null and fills `error` when no
// device or context can be had; never blocks waiting for one.
std::unique_ptr<AudioBackend> openOpenAlBackend(int voiceCount, std::string& error);

}  // namespace engine
