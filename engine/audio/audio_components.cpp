/*
 * Registers the two audio components and the clip asset under the type names that content uses, so
 * it must run before such content is loaded.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/resources.h"

namespace engine {

void registerAudioComponents() {
    auto& registry = ComponentRegistry::instance();
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
    Resources::registerAssetType<AudioClipAsset>("AudioClip");
}

}  // namespace engine
