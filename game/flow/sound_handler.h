#pragma once
// The menu's music and sound switches. Music is the source on the object
// tagged "music"; sound is the global listener volume, exactly 0 or 1. The
// switches keep nothing themselves: the optional on/off buttons are shown
// from the state the audio is really in, so they stay right after a reload.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

class Sound_handler : public engine::Component {
public:
    static constexpr const char* kMusicTag = "music";

    engine::Ref<engine::GameObject> Music_on_btn;   ///< shown while music plays; optional
    engine::Ref<engine::GameObject> Music_off_btn;  ///< shown while it is off; optional
    engine::Ref<engine::GameObject> Sound_on_btn;   ///< shown while sound is on; optional
    engine::Ref<engine::GameObject> Sound_off_btn;  ///< shown while muted; optional

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;

    void Music_enable();
    void Music_Disable();
    void Mute_sound();
    void Un_Mute_sound();

    static bool MusicOn(engine::World& world);
    static bool SoundOn();

private:
    engine::AudioSource* music() const;
    void refresh();
};
