// The walks over the step, frame and frame-end hooks: creation order, and
// what a hook switches on, off, adds or destroys during a walk takes effect
// exactly as a check of each component when its turn comes would have it,
// also after many quiet frames.

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Journal {
    std::vector<std::string> lines;
};

struct Actor : Component {
    std::string tag;
    Journal* journal = nullptr;
    /// Runs once, in this component's next frame hook, after it is written down.
    std::function<void()> onNextFrame;
    void onFirstFrame() override {}
    void onPhysicsStep() override { journal->lines.push_back(tag + ":step"); }
    void onFrame() override {
        journal->lines.push_back(tag);
        if (auto act = std::move(onNextFrame)) {
            onNextFrame = nullptr;
            act();
        }
    }
};

// Plain components with a frame hook only, no first-frame hook.
struct Plain : Component {
    std::string tag;
    Journal* journal = nullptr;
    void onFrame() override { journal->lines.push_back(tag); }
};

// Five actors, a..e, in creation order.
struct Scene {
    Scene() {
        for (const char* tag : {"a", "b", "c", "d", "e"}) actors.push_back(add(tag));
    }

    Actor* add(const std::string& tag, Transform* parent = nullptr) {
        GameObject* o = w.createObject(tag, parent);
        auto* a = o->addComponent<Actor>();
        a->tag = tag;
        a->journal = &journal;
        return a;
    }

    /// One frame of one physics step; the frame hooks' lines only.
    std::vector<std::string> frameLines() {
        journal.lines.clear();
        w.frame(Time::kFixedDeltaTime);
        std::vector<std::string> out;
        for (const std::string& l : journal.lines)
            if (l.find(':') == std::string::npos) out.push_back(l);
        return out;
    }

    World w;
    Journal journal;
    std::vector<Actor*> actors;  ///< a..e in creation order
};

class WorldDispatch : public ::testing::Test, protected Scene {
protected:
    void SetUp() override { Log::setStderr(false); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(WorldDispatch, AChangeMadeByAHookTakesEffectWhereTheWalkStands) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> before;  ///< a frame ahead, from outside
        std::function<void(Scene&)> act;     ///< by c's frame hook
        Lines during;                        ///< that frame
        Lines after;                         ///< the frame after
    };
    auto actor = [](Scene& t, int i) { return t.actors[static_cast<size_t>(i)]; };
    const Case cases[] = {
        {"a later one disabled",
         nullptr,
         [&](Scene& t) { actor(t, 3)->setEnabled(false); },
         {"a", "b", "c", "e"},
         {"a", "b", "c", "e"}},
        {"a later one enabled again",
         [&](Scene& t) { actor(t, 4)->setEnabled(false); },
         [&](Scene& t) { actor(t, 4)->setEnabled(true); },
         {"a", "b", "c", "d", "e"},
         {"a", "b", "c", "d", "e"}},
        {"the last to run enables one after it",
         [&](Scene& t) {
             actor(t, 3)->setEnabled(false);
             actor(t, 4)->setEnabled(false);
         },
         [&](Scene& t) { actor(t, 4)->setEnabled(true); },
         {"a", "b", "c", "e"},
         {"a", "b", "c", "e"}},
        {"the last to run switches on an object after it",
         [&](Scene& t) {
             actor(t, 3)->gameObject().setActive(false);
             actor(t, 4)->gameObject().setActive(false);
         },
         [&](Scene& t) { actor(t, 3)->gameObject().setActive(true); },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d"}},
        {"an earlier one enabled again waits for the next walk",
         [&](Scene& t) { actor(t, 0)->setEnabled(false); },
         [&](Scene& t) { actor(t, 0)->setEnabled(true); },
         {"b", "c", "d", "e"},
         {"a", "b", "c", "d", "e"}},
        {"a later one destroyed",
         nullptr,
         [&](Scene& t) { t.w.destroy(actor(t, 4)); },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d"}},
        {"itself destroyed, the rest go on",
         nullptr,
         [&](Scene& t) { t.w.destroy(&actor(t, 2)->gameObject()); },
         {"a", "b", "c", "d", "e"},
         {"a", "b", "d", "e"}},
        {"a later object switched off",
         nullptr,
         [&](Scene& t) { actor(t, 3)->gameObject().setActive(false); },
         {"a", "b", "c", "e"},
         {"a", "b", "c", "e"}},
        {"a later object switched on again",
         [&](Scene& t) { actor(t, 3)->gameObject().setActive(false); },
         [&](Scene& t) { actor(t, 3)->gameObject().setActive(true); },
         {"a", "b", "c", "d", "e"},
         {"a", "b", "c", "d", "e"}},
        {"one added starts next frame, after the others",
         nullptr,
         [&](Scene& t) { t.add("f"); },
         {"a", "b", "c", "d", "e"},
         {"a", "b", "c", "d", "e", "f"}},
        {"one without a first-frame hook added waits for the next walk",
         nullptr,
         [&](Scene& t) {
             auto* p = t.w.createObject("g")->addComponent<Plain>();
             p->tag = "g";
             p->journal = &t.journal;
         },
         {"a", "b", "c", "d", "e"},
         {"a", "b", "c", "d", "e", "g"}},
        {"an earlier one disabled and a later one enabled",
         [&](Scene& t) { actor(t, 4)->setEnabled(false); },
         [&](Scene& t) {
             actor(t, 0)->setEnabled(false);
             actor(t, 4)->setEnabled(true);
         },
         {"a", "b", "c", "d", "e"},
         {"b", "c", "d", "e"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene t;
        // Quiet frames first, so the walk runs on what it kept.
        for (int i = 0; i < 30; ++i) t.frameLines();
        if (k.before) {
            k.before(t);
            t.frameLines();
            t.frameLines();
        }
        t.actors[2]->onNextFrame = [&] { k.act(t); };
        EXPECT_EQ(t.frameLines(), k.during);
        EXPECT_EQ(t.frameLines(), k.after);
    }
}

TEST_F(WorldDispatch, StepAndFrameHooksKeepCreationOrderThroughQuietFramesAndChanges) {
    // Interleaved creation under different parents: order is creation order,
    // not the hierarchy's.
    Actor* under = add("f", &actors[1]->transform());
    (void)under;
    for (int i = 0; i < 20; ++i) frameLines();
    journal.lines.clear();
    w.frame(Time::kFixedDeltaTime);
    EXPECT_EQ(journal.lines, (Lines{"a:step", "b:step", "c:step", "d:step", "e:step", "f:step", "a",
                                    "b", "c", "d", "e", "f"}));

    // Switched off and on from outside between frames.
    actors[1]->gameObject().setActive(false);  // b and its child f
    EXPECT_EQ(frameLines(), (Lines{"a", "c", "d", "e"}));
    for (int i = 0; i < 20; ++i) frameLines();
    actors[1]->gameObject().setActive(true);
    actors[3]->setEnabled(false);
    EXPECT_EQ(frameLines(), (Lines{"a", "b", "c", "e", "f"}));
    w.destroy(actors[0]);
    actors[3]->setEnabled(true);
    EXPECT_EQ(frameLines(), (Lines{"b", "c", "d", "e", "f"}));
}
