/*
 * Connects clips to the resource system in two ways. Reflecting an asset while loading reads its
 * WAV file from the content folder, and registerDefaultClips adds the synthesised set under fixed
 * names. Either way the asset holds only a shared pointer to the clip.
 */
#include "engine/audio/audio_clip_asset.h"

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/default_clips.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

// Content files may only reach into the content folder.
bool insideContent(const std::filesystem::path& relative) {
    // A Windows path such as "C:horn.wav" is relative yet names a drive, hence the root name test.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    // Any ".." is refused, even in "sounds/../horn.wav", which would stay inside.
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

}  // namespace

float AudioClipAsset::lengthSeconds() const {
    return clip_ ? clip_->lengthSeconds() : 0.0f;
}

void AudioClipAsset::reflect(Reflector& r) {
    r("file", file_);
    if (!r.loading() || file_.empty()) return;
    const std::filesystem::path relative(file_);
    if (!insideContent(relative)) {
        r.context().error(r.pointer() + "/file",
                          "\"" + file_ + "\" is not a path inside the content folder");
        return;
    }
    // On a failed load the error is reported against the "file" field and clip_ keeps its previous
    // value.
    WavLoadResult loaded = wav::load((Resources::contentRoot() / relative).string());
    if (!loaded.clip) {
        r.context().error(r.pointer() + "/file", loaded.error);
        return;
    }
    clip_ = std::move(loaded.clip);
}

int registerDefaultClips(std::uint32_t seed) {
    const auto infos = defaultClipInfos();
    if (infos.empty()) return 0;
    // The first name stands for the whole set, so a repeated call returns before synthesising
    // anything.
    const std::string probe = std::string("sounds/") + infos.front().name;
    if (Resources::load<AudioClipAsset>(probe) != nullptr) return 0;

    const ClipMap clips = makeDefaultClips(seed);
    for (const auto& [name, clip] : clips) {
        for (const std::string& key : {"sounds/" + name, name}) {
            std::string why;
            if (Asset* existing = Resources::loadAsset(key, why)) {
                // Someone else's asset under that name; replacing it would
                // leave their Refs pointing at nothing.
                if (dynamic_cast<AudioClipAsset*>(existing) == nullptr)
                    Log::error("Audio: resource \"{0}\" is taken; clip not registered under it",
                               key);
                continue;
            }
            // The two keys get separate assets that share one clip.
            Resources::add(key, std::make_unique<AudioClipAsset>(clip));
        }
    }
    return static_cast<int>(clips.size());
}

}  // namespace engine
