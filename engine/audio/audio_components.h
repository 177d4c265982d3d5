#pragma once
// Makes the audio components and the clip asset type known to content
// files: "AudioSource", "AudioListener" and assets of type "AudioClip".

namespace engine {

void registerAudioComponents();

}  // namespace engine
