/*
 * Runs the same switch tests against two handler classes through one typed fixture, then checks
 * Sound_handler alone when it starts muted and when there is no music. The fixture wires the
 * buttons first and then steps a frame, after which a test calls the handler and reads the
 * buttons, the music source and the listener. The listener's volume is static and outlives a
 * World, so tests that change it set it back to 1.
 */
#include "game/flow/sound_handler.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_world.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/flow/sound_halndler.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

template <class Handler>
class Switches : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        AudioListener::setVolume(1);
        GameObject* m = w.createObject("Music");
        m->setTag("music");
        music = m->addComponent<AudioSource>();
        handler = w.createObject("Sound")->addComponent<Handler>();
        // Looping over the members' addresses gives each pointer a button object of its own.
        for (auto** b : {&musicOn, &musicOff, &soundOn, &soundOff}) *b = w.createObject("Btn");
        handler->Music_on_btn = musicOn;
        handler->Music_off_btn = musicOff;
        handler->Sound_on_btn = soundOn;
        handler->Sound_off_btn = soundOff;
        // All four buttons start active; the handler gets this frame to hide those that don't
        // match the audio, which the music test's first checks rely on.
        w.runFrames(1, 1.0f / 60.0f);
    }
    void TearDown() override { AudioListener::setVolume(1); }

    World w;
    AudioSource* music = nullptr;
    Handler* handler = nullptr;
    GameObject *musicOn = nullptr, *musicOff = nullptr, *soundOn = nullptr, *soundOff = nullptr;
};

using Both = ::testing::Types<Sound_handler, Sound_Halndler>;
TYPED_TEST_SUITE(Switches, Both);

TYPED_TEST(Switches, MusicTurnsOffAndOnAndTwiceIsHarmless) {
    EXPECT_TRUE(this->musicOn->activeSelf());
    EXPECT_FALSE(this->musicOff->activeSelf());
    this->handler->Music_Disable();
    // A toggle would switch the music back on here; the second call must leave it off.
    this->handler->Music_Disable();
    EXPECT_FALSE(this->music->enabled());
    EXPECT_FALSE(this->musicOn->activeSelf());
    EXPECT_TRUE(this->musicOff->activeSelf());
    this->handler->Music_enable();
    EXPECT_TRUE(this->music->enabled());
    EXPECT_TRUE(this->musicOn->activeSelf());
}

TYPED_TEST(Switches, MuteIsExactlyZeroAndUnmuteExactlyOne) {
    // Starting from 0.37 shows that unmuting sets 1 and doesn't bring back the earlier volume.
    AudioListener::setVolume(0.37f);
    this->handler->Mute_sound();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(this->soundOff->activeSelf());
    EXPECT_FALSE(this->soundOn->activeSelf());
    this->handler->Un_Mute_sound();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_TRUE(this->soundOn->activeSelf());
}

TEST(SwitchesAfterReload, TheButtonsShowTheStateTheAudioIsIn) {
    Log::setStderr(false);
    World w;
    AudioListener::setVolume(0);  // muted in the scene before
    GameObject* on = w.createObject("On");
    GameObject* off = w.createObject("Off");
    off->setActive(false);  // as authored
    auto* h = w.createObject("Sound")->addComponent<Sound_handler>();
    h->Sound_on_btn = on;
    h->Sound_off_btn = off;
    w.runFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    AudioListener::setVolume(1);
}

TEST(SwitchesWithoutMusic, AMissingMusicObjectIsSkipped) {
    Log::setStderr(false);
    World w;
    auto* h = w.createObject("Sound")->addComponent<Sound_handler>();
    w.runFrames(1, 1.0f / 60.0f);
    // No object is tagged music and no button is assigned, so both calls have to get by with
    // nothing to switch.
    h->Music_Disable();
    h->Music_enable();
    EXPECT_FALSE(Sound_handler::MusicOn(w));
}

}  // namespace
