/*
 * Turns the music source and the listener volume on or off and shows the matching button of each
 * pair. Each switch changes the audio first and then calls refresh, which reads the state back
 * from the audio instead of trusting the request. A missing music object, source or button is
 * passed over.
 */
#include "game/flow/sound_handler.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace {
engine::AudioSource* musicOf(const engine::World& world) {
    engine::GameObject* o = world.findWithTag(Sound_handler::kMusicTag);
    return o ? o->getComponent<engine::AudioSource>() : nullptr;
}

void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* g = o.get()) g->setActive(on);
}
}  // namespace

engine::AudioSource* Sound_handler::music() const {
    return musicOf(*world());
}

bool Sound_handler::MusicOn(engine::World& world) {
    engine::AudioSource* m = musicOf(world);
    // With no tagged object, or no source on it, this is false, so refresh shows the off button
    // even after Music_enable.
    return m && m->enabled();
}

bool Sound_handler::SoundOn() {
    return engine::AudioListener::volume() > 0;
}

void Sound_handler::onFirstFrame() {
    refresh();
}

void Sound_handler::Music_enable() {
    if (auto* m = music()) m->setEnabled(true);
    refresh();
}

void Sound_handler::Music_Disable() {
    if (auto* m = music()) m->setEnabled(false);
    refresh();
}

void Sound_handler::Mute_sound() {
    engine::AudioListener::setVolume(0);
    refresh();
}

void Sound_handler::Un_Mute_sound() {
    engine::AudioListener::setVolume(1);
    refresh();
}

void Sound_handler::refresh() {
    const bool music = MusicOn(*world());
    show(Music_on_btn, music);
    show(Music_off_btn, !music);
    const bool sound = SoundOn();
    show(Sound_on_btn, sound);
    // Exactly one button of a pair is switched on each time, since both calls use the same value
    // read once.
    show(Sound_off_btn, !sound);
}

void Sound_handler::reflect(engine::Reflector& r) {
    r("Music_on_btn", Music_on_btn);
    r("Music_off_btn", Music_off_btn);
    r("Sound_on_btn", Sound_on_btn);
    r("Sound_off_btn", Sound_off_btn);
}
