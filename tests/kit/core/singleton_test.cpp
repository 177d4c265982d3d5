/*
 * Checks how a component derived from Singleton registers itself, using a small component that
 * counts its AwakeSingleton calls. One test adds two instances to the same world, the other loads
 * two scenes in a row, and both compare Director::Instance() with the pointers that addComponent
 * returned.
 */
#include "kit/core/singleton.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace {

class Director : public Torvek::Singleton<Director> {
public:
    int awakened = 0;

protected:
    void AwakeSingleton() override { ++awakened; }
};

TEST(Singleton, SecondInstanceRemovesItselfAndTheFirstStays) {
    engine::World w;
    auto* first = w.createObject("first")->addComponent<Director>();
    EXPECT_EQ(Director::Instance(), first);
    auto* secondObject = w.createObject("second");
    auto* second = secondObject->addComponent<Director>();
    EXPECT_EQ(Director::Instance(), first);
    EXPECT_EQ(second->awakened, 0);
    // The rejected component can still be read until this frame runs, so its counter has to be
    // checked before it.
    w.frame(0.02f);
    // The newcomer's component is gone; its object stays.
    EXPECT_EQ(secondObject->getComponent<Director>(), nullptr);
    EXPECT_NE(w.find("second"), nullptr);
    EXPECT_EQ(first->awakened, 1);
}

TEST(Singleton, DestroyedInstanceCountsAsAbsentInTheNextScene) {
    engine::World w;
    w.scenes().setBuildList({"one", "two"});
    Director* built = nullptr;
    w.scenes().setBuilder([&](engine::World& world, const std::string&, std::string&) {
        built = world.createObject("director")->addComponent<Director>();
        return true;
    });
    ASSERT_TRUE(w.scenes().loadNow(0));
    // The builder overwrites built on the next load, so the first scene's pointer is copied here.
    Director* firstScene = built;
    EXPECT_EQ(Director::Instance(), firstScene);
    ASSERT_TRUE(w.scenes().loadNow(1));
    // The old instance was destroyed with its scene and never cleared; the
    // new scene's director still registers.
    EXPECT_EQ(Director::Instance(), built);
    EXPECT_NE(built, nullptr);
    EXPECT_EQ(built->awakened, 1);
}

}  // namespace
