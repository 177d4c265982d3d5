/*
 * Exercises the menu's level picker: which slots are unlocked, which level start loads, and what
 * the loading bar shows meanwhile. The scene builder creates the menu's objects when scene 0 loads
 * and leaves the levels empty. A test stores progress first if it needs any, opens the menu, may
 * choose a level, then presses start and steps frames until the active scene changes. The widget
 * pointers are refilled by each menu build and refer to the latest menu.
 */
#include "game/flow/level_selection.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "game/flow/progress_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSlots = 10;

// The menu (scene 0) with ten locked slots; the levels are empty scenes.
class Levels : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        Prefs::setStore(&store);
        std::vector<std::string> list{"Menu"};
        for (int i = 1; i <= kSlots; ++i) list.push_back("Level" + std::to_string(i));
        w.scenes().setBuildList(list);
        // Runs for each scene load. The names collected in built show which scene was really
        // constructed, beyond the active index.
        w.scenes().setBuilder([this](World& world, const std::string& name, std::string&) {
            built.push_back(name);
            if (name == "Menu") buildMenu(world);
            return true;
        });
    }
    void TearDown() override { Prefs::setStore(nullptr); }

    void buildMenu(World& world) {
        loading = world.createObject("LoadingScreen");
        loading->setActive(false);
        fill = world.createObject("Fill")->addComponent<UIImage>();
        bar = world.createObject("Bar")->addComponent<UIProgressBar>();
        bar->fillImage = fill;
        select = world.createObject("LevelSelection")->addComponent<level_selection>();
        select->loadingScreen = loading;
        select->loadingBar = bar;
        // One test may open the menu several times; lock pointers from the previous build must not
        // remain in the list.
        locks.clear();
        for (int i = 0; i < kSlots; ++i) {
            GameObject* lock = world.createObject("Lock" + std::to_string(i));
            locks.push_back(lock);
            select->Lock_imgs.push_back(lock);
        }
    }
    void openMenu() {
        ASSERT_TRUE(w.scenes().loadNow(0));
        w.runFrames(1, kDt);
    }
    // An open slot is one whose lock image is hidden.
    int openSlots() const {
        int n = 0;
        for (auto* l : locks) n += l->activeSelf() ? 0 : 1;
        return n;
    }
    // Presses start and runs until the level is in; the bar's values on the way.
    std::vector<float> start() {
        // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
        select->Lvl_srt();
        EXPECT_TRUE(loading->activeSelf());
        std::vector<float> seen;
        // Reads the bar before each frame, so the first sample is the value right after the press.
        // The limit of 10 frames ends the loop if the load does not complete.
        for (int i = 0; i < 10 && w.scenes().activeIndex() == 0; ++i) {
            seen.push_back(bar->value());
            w.runFrames(1, kDt);
        }
        return seen;
    }

    PrefsStore store;
    World w;
    std::vector<std::string> built;
    GameObject* loading = nullptr;
    UIImage* fill = nullptr;
    UIProgressBar* bar = nullptr;
    level_selection* select = nullptr;
    std::vector<GameObject*> locks;
};

TEST_F(Levels, TheLockValueOpensThatManySlotsPlusTheFirst) {
    struct Case {
        int lock, open;
    };
    // The open count is lock + 1, capped at the ten slots: 3 gives 4, 9 gives 10, and 25 still
    // gives 10. The loop below also checks that the open slots are the lowest ones.
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{9, 10}, Case{10, 10}, Case{25, 10}}) {
        Prefs::SetInt(ProgressStore::CurrentLevelNumberLock, c.lock);
        openMenu();
        EXPECT_EQ(openSlots(), c.open) << "lock " << c.lock;
        for (int i = 0; i < kSlots; ++i) EXPECT_EQ(!locks[i]->activeSelf(), i < c.open);
    }
}

// With an empty store the level index reads 0, which is the menu itself; start must turn that into
// scene 1.
TEST_F(Levels, StartWithoutAChoiceLoadsSceneOneShowingProgress) {
    openMenu();
    const std::vector<float> seen = start();
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_EQ(built.back(), "Level1");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen.front(), 0.0f);
    EXPECT_GT(seen.back(), seen.front()) << "the bar moves while the level loads";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
}

TEST_F(Levels, TheSecondChoiceWins) {
    openMenu();
    select->Select_Level(3);
    select->Select_Level(5);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::LevelIndexNumber), 5);
    start();
    EXPECT_EQ(w.scenes().activeIndex(), 5);
}

TEST_F(Levels, AfterAFinishInSceneFourStartLoadsItAgain) {
    // Stores 4 as the level index, the level just finished, and start takes that value as it is:
    // the result is 4, not 5.
    ProgressStore::UpdateLevelProgress(4);
    openMenu();
    start();
    EXPECT_EQ(w.scenes().activeIndex(), 4);
}

TEST_F(Levels, ALevelNotInTheGameYetKeepsTheMenu) {
    w.scenes().setProbe([](int, const std::string& name) { return name != "Level6"; });
    openMenu();
    select->Select_Level(6);
    // Capturing begins after the choice, so the single error counted comes from pressing start.
    LogCapture log;
    select->Lvl_srt();
    w.runFrames(6, kDt);
    EXPECT_EQ(w.scenes().activeIndex(), 0);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(log.errors().size(), 1u);
    // A refused start must leave the picker usable, so a second choice has to load normally.
    select->Select_Level(2);
    start();
    EXPECT_EQ(w.scenes().activeIndex(), 2);
}

TEST_F(Levels, TheChosenSlotIsMarked) {
    openMenu();
    std::vector<UIImage*> slots;
    for (int i = 0; i < kSlots; ++i) {
        slots.push_back(w.createObject("Slot")->addComponent<UIImage>());
        select->Level_btns.push_back(slots.back());
    }
    select->Select_Level(7);
    // Levels are numbered from 1 and slots from 0, so level 7 marks index 6. Comparing both ways
    // also proves the other nine are unmarked.
    for (int i = 0; i < kSlots; ++i)
        EXPECT_EQ(slots[i]->color == select->chosenColor, i == 6) << "slot " << i;
}

}  // namespace
