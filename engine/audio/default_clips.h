#pragma once
// The full set of generated clips the game plays, by their stable names.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioClip;

struct DefaultClipInfo {
    const char* name;
    bool loop;  ///< meant to be played looping; made to join without a seam
};

// Every name makeDefaultClips returns, in a stable order.
std::span<const DefaultClipInfo> defaultClipInfos();

using ClipMap = std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>;

enum class ClipMaking {
    OnFirstUse,  ///< each clip makes its samples when first asked for them
    Now,         ///< every clip's samples made before this returns
};

// Every clip; the same seed gives the same samples either way. Registering
// them costs next to nothing: a run that plays nothing makes nothing.
ClipMap makeDefaultClips(std::uint32_t seed = 1, ClipMaking making = ClipMaking::OnFirstUse);

}  // namespace engine
