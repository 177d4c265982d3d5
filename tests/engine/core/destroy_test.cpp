#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> journal;

struct Note : Component {
    void onRemoved() override { journal.push_back(name() + ":removed"); }
    void onFrame() override { journal.push_back(name() + ":frame"); }
};

/// Leaves debris behind when it goes, the way an explosion effect would.
struct Debris : Component {
    int pieces = 0;
    void onRemoved() override {
        for (int i = 0; i < pieces; ++i)
            world()->createObject("piece" + std::to_string(i))->addComponent<Note>();
        // And a last component on its own object, which is going too.
        gameObject().addComponent<Note>();
    }
};

/// Takes a partner with it.
struct Pair : Component {
    GameObject* partner = nullptr;
    void onRemoved() override {
        journal.push_back(name() + ":removed");
        world()->destroy(partner);
    }
};

class Destruction : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        journal.clear();
    }
    World w;
};

TEST_F(Destruction, ObjectsMadeWhileOthersAreRemovedAreSafeAndStay) {
    // The bomb is neither the last object nor its object's last component,
    // so the walk over both lists goes on after the hook.
    auto* d = w.createObject("bomb")->addComponent<Debris>();
    d->gameObject().addComponent<Note>();
    d->pieces = 200;  // enough to move the world's lists in memory
    for (int i = 0; i < 4; ++i) w.createObject("filler")->addComponent<Note>();
    w.destroy(&d->gameObject());
    w.frame(0.02f);
    EXPECT_EQ(w.find("bomb"), nullptr);
    EXPECT_NE(w.find("piece199"), nullptr);
    EXPECT_EQ(w.objects().size(), 4u + 200u);
    journal.clear();
    w.frame(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "piece0:frame"), 1);
}

TEST_F(Destruction, RemovalHooksMayDestroyMoreInTheSameFrame) {
    GameObject* a = w.createObject("a");
    GameObject* b = w.createObject("b");
    a->addComponent<Pair>()->partner = b;
    b->addComponent<Note>();
    Ref<GameObject> bRef(b);
    w.destroy(a);
    w.frame(0.02f);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:frame", "a:removed", "b:removed"}));
    EXPECT_TRUE(w.objects().empty());
}

TEST_F(Destruction, DestroyingAComponentKeepsItsObject) {
    GameObject* o = w.createObject("o");
    auto* n = o->addComponent<Note>();
    Ref<Note> ref(n);
    w.destroy(n);
    EXPECT_EQ(o->getComponent<Note>(), nullptr);  // gone for lookups at once
    w.frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.find("o"), o);
    EXPECT_EQ(o->components().size(), 1u);  // the transform
    EXPECT_EQ(journal, (std::vector<std::string>{"o:removed"}));
    // A transform cannot go on its own.
    LogCapture log;
    w.destroy(&o->transform());
    w.frame(0.02f);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(w.find("o"), o);
}

TEST_F(Destruction, DelayedDestructionFollowsGameTime) {
    GameObject* o = w.createObject("o");
    o->addComponent<Note>();
    w.destroy(o, 0.1f);
    w.runFrames(6, 1.0f / 64);  // 0.094 s
    EXPECT_NE(w.find("o"), nullptr);
    w.frame(1.0f / 64);  // 0.109 s
    EXPECT_EQ(w.find("o"), nullptr);
    // At time scale 0 it never comes.
    GameObject* p = w.createObject("p");
    w.destroy(p, 0.05f);
    w.setTimeScale(0.0f);
    w.runFrames(100, 1.0f / 64);
    EXPECT_EQ(w.find("p"), p);
}

}  // namespace
