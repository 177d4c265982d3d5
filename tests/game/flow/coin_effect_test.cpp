/*
 * Follows coins from the collect call to the stored balance. The effect controller takes coins
 * from its pool or spawns them from a template, they fly from a pop position to the counter, and
 * each arrival adds 50 to the balance that the counter's label shows. The fixture builds this
 * scene on a canvas, and the tests advance it frame by frame and watch balance, label, pool size
 * and sound. A pick-up in the world starts the same process when a car touches it.
 */
#include "game/flow/collectable_item.h"
#include "game/flow/collecting_effect_controller.h"
#include "game/flow/item_displayer.h"

#include "flow_fixture.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_world.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace flowtest {
namespace {

class Coins : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        registerAudioComponents();
        AudioSettings silent;
        // Under this backend isPlaying() still follows play and stop, which the sound test relies
        // on.
        silent.backend = AudioBackendKind::Null;
        AudioWorld::install(w, silent);
        GameObject* canvas = w.createObject("Canvas");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>();
        GameObject* pop = w.createObject("Pop", &canvas->transform());
        pop->addComponent<RectTransform>()->setAnchoredPosition({0, -100});
        GameObject* counter = w.createObject("Counter", &canvas->transform());
        auto* rt = counter->addComponent<RectTransform>();
        rt->setAnchors({1, 1}, {1, 1});
        // The counter is anchored apart from the pop position, so a coin has a real distance to
        // cross.
        rt->setAnchoredPosition({-200, -80});
        label = counter->addComponent<UIText>();
        displayer = counter->addComponent<ItemDisplayer>();
        std::string error;
        const Json coin = Json::parse(R"({"name": "Coin", "components": [
            {"type": "UIImage"},
            {"type": "CollectingAnimation", "_moveUpFactor": 8, "_moveHorizontalFactor": 20,
             "_scaleDiminutionFactor": 2, "_expansionDuration": 0.4, "_animationSpeed": 2}]})");
        // The controller is given a pointer to the template's root, so the template is a member
        // and not a local of this method.
        ASSERT_TRUE(content::buildTemplate(coinTemplate, coin, "coin", error)) << error;
        GameObject* fx = w.createObject("CoinEffect");
        sound = fx->addComponent<AudioSource>();
        // Without this the source could start by itself and be mistaken for a sound the controller
        // played.
        sound->setPlayOnAwake(false);
        effect = fx->addComponent<CollectingEffectController>();
        effect->_itemDisplayer = &counter->transform();
        effect->_popPosition = &pop->transform();
        effect->_itemPrefab = coinTemplate.root();
        effect->_playSoundMode = CollectingAnimation::NONE;
        frame();
    }
    int coins() { return pref(ProgressStore::TotalCoin); }

    Template coinTemplate;
    UIText* label = nullptr;
    ItemDisplayer* displayer = nullptr;
    CollectingEffectController* effect = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(Coins, ABurstOfThreePaysFiftyAtEachArrival) {
    Prefs::SetInt(ProgressStore::TotalCoin, 20);
    effect->CollectItem(3);
    // Holds the starting balance and then every change, one entry a frame. Two coins landing in
    // the same frame would show as a step of 100 and fail, so this also proves that the arrivals
    // are staggered.
    std::vector<int> seen{coins()};
    for (int i = 0; i < 300 && coins() < 170; ++i) {
        frame();
        if (coins() != seen.back()) seen.push_back(coins());
    }
    EXPECT_EQ(seen, (std::vector<int>{20, 70, 120, 170}));
    EXPECT_EQ(label->text, "170");
    EXPECT_EQ(effect->PoolSize(), 3u);
}

TEST_F(Coins, CoinsFlyIntoTheCounter) {
    effect->CollectItem(1);
    frame(2);
    ASSERT_EQ(effect->PoolSize(), 1u);
    auto* coin = dynamic_cast<RectTransform*>(&effect->_itemList[0]->transform());
    ASSERT_NE(coin, nullptr);
    const Vec2 target = dynamic_cast<RectTransform&>(displayer->transform()).screenRect().centre();
    // Keeps the smallest distance measured so far. It is taken before each frame, so the last
    // reading precedes the landing, which is why the check allows 20 pixels instead of 0.
    float before = 1e9f;
    for (int i = 0; i < 200 && effect->_itemList[0]->_animationRunning; ++i) {
        const Vec2 at = coin->screenRect().centre();
        before = std::min(before, glm::length(at - target));
        frame();
    }
    EXPECT_FALSE(effect->_itemList[0]->_animationRunning);
    EXPECT_LT(before, 20.0f) << "the coin reached the counter";
    EXPECT_EQ(coins(), 50);
}

TEST_F(Coins, BackToBackBurstsReuseIdleCoinsAndAddForThoseInFlight) {
    effect->CollectItem(2);
    run(3.0);  // both landed
    ASSERT_EQ(effect->PoolSize(), 2u);
    effect->CollectItem(2);
    effect->CollectItem(3);
    run(4.0);
    // The first of the two bursts took the two idle coins; the second found
    // them flying and spawned three more.
    EXPECT_EQ(effect->PoolSize(), 5u);
    // 2 + 2 + 3 coins were collected at 50 each, 350 in all, though the pool holds just five
    // objects.
    EXPECT_EQ(coins(), 50 * 7);
}

TEST_F(Coins, TheSoundPlaysAsTheModeSays) {
    // The clips have to be registered before the load below can find one by name.
    registerDefaultClips(1);
    sound->setClip(Resources::load<AudioClipAsset>("coins"));
    ASSERT_NE(sound->clip(), nullptr);
    struct Case {
        CollectingAnimation::PLAY_SOUND_MODE mode;
        bool atStart, atEnd;
    };
    for (const Case c : {Case{CollectingAnimation::NONE, false, false},
                         Case{CollectingAnimation::AT_BEGINNING, true, false},
                         Case{CollectingAnimation::AT_THE_END, false, true}}) {
        // Clears any sound the previous case left playing.
        sound->stop();
        frame();
        effect->_playSoundMode = c.mode;
        effect->CollectItem(1);
        frame();
        EXPECT_EQ(sound->isPlaying(), c.atStart) << c.mode;
        // Silences a start sound, so that one heard after the landing can only have begun then.
        sound->stop();
        // Waiting for the landing also leaves the coin idle, so the next case reuses it and index
        // 0 remains the right coin to watch.
        for (int i = 0; i < 300 && effect->_itemList[0]->_animationRunning; ++i) frame();
        frame();
        EXPECT_EQ(sound->isPlaying(), c.atEnd) << c.mode;
    }
}

TEST_F(Coins, TheLabelFollowsAPurchaseWithinAFrame) {
    // The store is written directly, with no coin in flight, so the label must read the balance
    // itself and not add up arrivals. The second write checks that it also goes down.
    Prefs::SetInt(ProgressStore::TotalCoin, 900);
    frame();
    EXPECT_EQ(label->text, "900");
    Prefs::SetInt(ProgressStore::TotalCoin, 400);
    frame();
    EXPECT_EQ(label->text, "400");
}

TEST_F(Coins, ButtonsCollectTheLevelsRewardCount) {
    // The call without an argument uses this quantity: 4 coins at 50 make 200.
    effect->_defaultQuantity = 4;
    effect->CollectItem();
    run(3.0);
    EXPECT_EQ(coins(), 200);
}

TEST_F(Coins, APickUpPaysWhereItLiesAndIsGone) {
    GameObject* item = w.createObject("Pickup");
    auto* pickup = item->addComponent<CollectableItem>();
    pickup->_quantity = 2;
    Collider* car = carCollider("Car_0", true);
    // Both entries come before a frame runs, so the item has to remember that it was taken and
    // cannot rely on being removed. It pays 2 x 50 = 100; paying twice would give 200.
    pickup->onVolumeEntered(*car);
    pickup->onVolumeEntered(*car);  // a second collider of the same car pays nothing more
    run(3.0);
    EXPECT_TRUE(item->destroyed() || w.find("Pickup") == nullptr);
    EXPECT_EQ(coins(), 100);
}

}  // namespace
}  // namespace flowtest
