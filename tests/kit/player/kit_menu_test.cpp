/*
 * Drives the frame cap switch, the quality switch and the menu with touches, clicks and keys, and
 * checks labels, display settings and Prefs. The switch tests place a text and a switch on one
 * element, run a frame so that the label is filled, then click it. The menu tests register a scene
 * list and a builder before the menu is created, because its Escape key behaves differently with
 * one scene and with several. Quality is shared through Prefs, so the tests store a level before
 * the first frame and read the choice back after a click.
 */
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "kit/player/display_settings.h"
#include "kit/player/menu.h"
#include "kit/player/quality_switch.h"
#include "kit/player/target_frame_switch.h"
#include "ui_fixture.h"

namespace playertest {
namespace {

using Torvek::DisplaySettings;
using Torvek::Menu;
using Torvek::QualitySwitch;
using Torvek::TargetFrameSwitch;

class KitMenu : public UIWorld {
protected:
    // Text and switch share one object at (100, 100), where the events at (150, 150) land. The
    // label is assigned after the component has been added, so tests run a frame before reading
    // it.
    template <class T>
    T* labelSwitch(UIText*& label) {
        RectTransform* rt = element("Switch", {100, 100});
        label = rt->gameObject().addComponent<UIText>();
        T* s = rt->gameObject().addComponent<T>();
        s->CurrentFpsText = label;
        return s;
    }
};

TEST_F(KitMenu, FrameCapStartsAtThirtyOnPhoneAndToggles) {
    input.setMobilePlatform(true);
    UIText* label = nullptr;
    labelSwitch<TargetFrameSwitch>(label);
    frame();
    EXPECT_EQ(label->text, "Max FPS: 30");
    EXPECT_EQ(DisplaySettings::of(w).targetFrameRate(), 30);
    // Press and release get a frame each, and the two together make one toggle. The second touch
    // uses a new id.
    input.touchEvent(1, TouchPhase::Began, {150, 150});
    frame();
    input.touchEvent(1, TouchPhase::Ended, {150, 150});
    frame();
    EXPECT_EQ(label->text, "Max FPS: 60");
    input.touchEvent(2, TouchPhase::Began, {150, 150});
    frame();
    input.touchEvent(2, TouchPhase::Ended, {150, 150});
    frame();
    EXPECT_EQ(label->text, "Max FPS: 30");
}

TEST_F(KitMenu, FrameCapSetElsewhereBecomesSixty) {
    UIText* label = nullptr;
    labelSwitch<TargetFrameSwitch>(label);
    frame();
    EXPECT_EQ(label->text, "Max FPS: 60");
    // 45 is neither of the switch's two values. From 60 a click would lead to 30; from anything
    // unknown it leads to 60.
    DisplaySettings::of(w).setTargetFrameRate(45);
    click({150, 150});
    EXPECT_EQ(DisplaySettings::of(w).targetFrameRate(), 60);
    EXPECT_EQ(label->text, "Max FPS: 60");
}

TEST_F(KitMenu, QualityCyclesFromTheLastLevelToTheFirstAndIsStored) {
    const int last = DisplaySettings::of(w).qualityLevelCount() - 1;
    // With a single level the last and the first would be the same, and the wrap could not be
    // seen.
    ASSERT_GE(last, 1);
    Prefs::SetInt("Quality", last);
    UIText* label = nullptr;
    labelSwitch<QualitySwitch>(label);
    frame();
    DisplaySettings& d = DisplaySettings::of(w);
    EXPECT_EQ(d.qualityLevel(), last);
    EXPECT_EQ(label->text, fmt::format("Quality: {0}", d.qualityLevelName(last)));
    click({150, 150});
    EXPECT_EQ(Prefs::GetInt("Quality", -1), 0);
    EXPECT_EQ(d.qualityLevel(), 0);
    EXPECT_EQ(label->text, "Quality: Low");

    World next;  // the next start applies the stored level
    // The first world moves to level 2 while Prefs still holds 0, so the 0 found in the new world
    // cannot have been carried over from the first.
    d.setQualityLevel(2);
    GameObject* o = next.createObject("Switch");
    auto* text = o->addComponent<UIText>();
    o->addComponent<QualitySwitch>()->CurrentFpsText = text;
    next.frame(kDt);
    EXPECT_EQ(DisplaySettings::of(next).qualityLevel(), 0);
    EXPECT_EQ(text->text, "Quality: Low");
}

TEST_F(KitMenu, QualityWithoutStoredKeyKeepsTheCurrentLevel) {
    DisplaySettings::of(w).setQualityLevel(1);
    UIText* label = nullptr;
    auto* s = labelSwitch<QualitySwitch>(label);
    frame();
    EXPECT_EQ(s->QualityIndex(), 1);
    EXPECT_EQ(label->text, "Quality: Medium");
    // Showing the current level must not store it, or it would later count as the player's own
    // choice.
    EXPECT_FALSE(Prefs::HasKey("Quality"));
}

TEST_F(KitMenu, StoredQualityBeyondTheListIsClamped) {
    Prefs::SetInt("Quality", 40);
    UIText* label = nullptr;
    labelSwitch<QualitySwitch>(label);
    frame();
    DisplaySettings& d = DisplaySettings::of(w);
    EXPECT_EQ(d.qualityLevel(), d.qualityLevelCount() - 1);
    EXPECT_EQ(label->text, fmt::format("Quality: {0}", d.qualityLevelName(d.qualityLevel())));
    // Cycling goes on from the clamped level: the last one is followed by 0.
    click({150, 150});
    EXPECT_EQ(Prefs::GetInt("Quality", -1), 0);
}

TEST_F(KitMenu, AStoredQualityWinsOverTheDevicesDefault) {
    struct Case {
        int stored;  // -1: no key
        int deviceDefault;
        int expected;
    };
    const int last = DisplaySettings::of(w).qualityLevelCount() - 1;
    const Case cases[] = {
        {-1, 1, 1},      // nothing stored: the device decides
        {-1, 0, 0},      //
        {0, 2, 0},       // a stored Low is kept on a device that could do High
        {3, 1, 3},       // and a stored Ultra on one that would start at Medium
        {2, 2, 2},       //
        {40, 0, last},   // beyond the list: clamped, still the player's
        {-1, 40, last},  // a default beyond the list is clamped too
    };
    for (const Case& c : cases) {
        // Each case gets an empty store, so a key from an earlier case cannot decide a later one.
        // The fixture's store is put back before this local one goes out of scope.
        PrefsStore fresh;
        Prefs::setStore(&fresh);
        if (c.stored >= 0) Prefs::SetInt("Quality", c.stored);
        // A fixed starting level keeps the result of one case from passing for that of the next.
        DisplaySettings::of(w).setQualityLevel(2);
        QualitySwitch::ApplyStartingLevel(w, c.deviceDefault);
        EXPECT_EQ(DisplaySettings::of(w).qualityLevel(), c.expected)
            << "stored " << c.stored << ", device " << c.deviceDefault;
        EXPECT_EQ(Prefs::HasKey("Quality"), c.stored >= 0) << "starting writes no choice";
        Prefs::setStore(&prefs);
    }
}

TEST_F(KitMenu, WithoutAStoredQualityTheSwitchShowsTheDevicesDefault) {
    // Sets the level without writing a key, so the switch created next has to take its index from
    // the display settings.
    QualitySwitch::ApplyStartingLevel(w, 1);
    UIText* label = nullptr;
    auto* s = labelSwitch<QualitySwitch>(label);
    frame();
    EXPECT_EQ(s->QualityIndex(), 1);
    EXPECT_EQ(label->text, "Quality: Medium");
    // One click moves on from the level in use and stores it.
    click({150, 150});
    EXPECT_EQ(Prefs::GetInt("Quality", -1), 2);
    EXPECT_EQ(DisplaySettings::of(w).qualityLevel(), 2);
}

class MenuKeys : public UIWorld {
protected:
    Menu* makeMenu(bool canHide, int sceneCount) {
        std::vector<std::string> names;
        for (int i = 0; i < sceneCount; ++i) names.push_back("Scene" + std::to_string(i));
        w.scenes().setBuildList(names);
        // The builder notes the name of the scene it was asked for, which lets a test tell which
        // one was loaded.
        w.scenes().setBuilder([this](World& world, const std::string& name, std::string&) {
            world.createObject("Built_" + name);
            built = name;
            return true;
        });
        mainParent = w.createObject("Main");
        help = w.createObject("Help");
        GameObject* o = w.createObject("Menu");
        // Tests look at the parents' visibility as soon as this function returns, with no frame in
        // between, so the menu needs all its fields by the end of the batch.
        w.beginBatch();
        Menu* m = o->addComponent<Menu>();
        m->CanHideMainMenu = canHide;
        m->MainParent = mainParent;
        m->HelpUIParent = help;
        w.endBatch();
        return m;
    }
    void press(Key k) {
        input.keyEvent(k, true);
        frame();
        input.keyEvent(k, false);
        // The extra frame lets the release be seen, so that pressing the same key again counts as
        // a new press.
        frame();
    }
    GameObject* mainParent = nullptr;
    GameObject* help = nullptr;
    std::string built;
};

TEST_F(MenuKeys, EscapeTogglesTheMainMenuWithSeveralScenes) {
    makeMenu(true, 2);
    EXPECT_FALSE(mainParent->activeSelf());
    press(Key::Escape);
    EXPECT_TRUE(mainParent->activeSelf());
    press(Key::Escape);
    EXPECT_FALSE(mainParent->activeSelf());
}

TEST_F(MenuKeys, EscapeWithOneSceneHidesForGood) {
    // The menu is created with hiding turned off, so it starts visible, and the flag is set
    // afterwards. With one scene, Escape can then hide it but a second Escape does not bring it
    // back.
    makeMenu(false, 1)->CanHideMainMenu = true;
    EXPECT_TRUE(mainParent->activeSelf());
    press(Key::Escape);
    EXPECT_FALSE(mainParent->activeSelf());
    press(Key::Escape);
    EXPECT_FALSE(mainParent->activeSelf());
}

TEST_F(MenuKeys, HelpStartsHiddenOnPhoneAndF1StillToggles) {
    input.setMobilePlatform(true);
    makeMenu(false, 2);
    EXPECT_TRUE(mainParent->activeSelf());
    EXPECT_FALSE(help->activeSelf());
    // Being on a phone decides just the starting state of the help; the key works as it does
    // elsewhere.
    press(Key::F1);
    EXPECT_TRUE(help->activeSelf());
    press(Key::F1);
    EXPECT_FALSE(help->activeSelf());
}

TEST_F(MenuKeys, ButtonLoadsItsSceneByName) {
    UIButton* play = button<UIButton>("Play", {100, 100});
    std::vector<std::string> names{"Scene0", "Scene1"};
    w.scenes().setBuildList(names);
    w.scenes().setBuilder([this](World& /*world*/, const std::string& name, std::string&) {
        built = name;
        return true;
    });
    // Built by hand instead of with makeMenu, because the button list has to be filled before the
    // batch ends.
    GameObject* o = w.createObject("Menu");
    w.beginBatch();
    Menu* m = o->addComponent<Menu>();
    m->ButtonScenes.push_back({play, Torvek::SceneField{"Scene1"}});
    w.endBatch();
    click({150, 150});
    EXPECT_EQ(built, "Scene1");
    EXPECT_EQ(w.scenes().activeName(), "Scene1");
}

TEST(MenuPrefs, GamepadChoicesLiveInThePrefs) {
    PrefsStore store;
    Prefs::setStore(&store);
    // With nothing stored, the choice reads as 0.
    EXPECT_EQ(Menu::LastSelectedGamepadP1(), 0);
    Menu::SetLastSelectedGamepadP1(3);
    Menu::SetLastSelectedGamepadP2(5);
    EXPECT_EQ(Prefs::GetInt("GamePadP1"), 3);
    EXPECT_EQ(Menu::LastSelectedGamepadP2(), 5);
    // The store is a local variable, so Prefs must let go of its address before the test returns.
    Prefs::setStore(nullptr);
}

}  // namespace
}  // namespace playertest
