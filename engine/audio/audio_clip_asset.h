#pragma once
// A sound clip as a named resource, so content files and components name
// clips the way they name every other asset ("sounds/engine"). The asset
// only points at the shared clip: a source that is still playing keeps the
// samples alive even if the asset is unloaded.
//
// From a content file (type "AudioClip"), the clip is a 16-bit PCM WAV
// under the content folder:
//   { "type": "AudioClip", "fields": { "file": "sounds/horn.wav" } }

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/asset.h"

namespace engine {

class AudioClip;

class AudioClipAsset : public Asset {
public:
    AudioClipAsset() = default;
    explicit AudioClipAsset(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    float lengthSeconds() const;  ///< s; 0 without a clip

    void reflect(Reflector& r) override;

private:
    std::shared_ptr<const AudioClip> clip_;
    std::string file_;  ///< WAV path under the content folder, when loaded from a file
};

// Synthesises the default clip set and registers each clip under
// "sounds/<name>" and under its bare name. Runs once: names that already
// hold a clip are left alone, so Refs to them stay valid. Returns how many
// clips were synthesised (0 when the set was already there).
int registerDefaultClips(std::uint32_t seed = 1);

}  // namespace engine
