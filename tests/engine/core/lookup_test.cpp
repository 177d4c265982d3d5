/*
 * Checks how a World finds objects and components by name, path, tag and type, and what Ref
 * handles report once their object is destroyed. The fixture builds one small scene in which
 * creation order, component order and active flags disagree, so a lookup that follows the wrong
 * order or overlooks the active flag gives a different result. Destruction shows in two steps:
 * lookups skip a marked object at once, while handles read absent after the next frame.
 */
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Beacon : Component {
    int id = 0;
};
// Derives from Beacon so that a query for Beacon must return it too, while a query for
// SpecialBeacon must pass over the plain ones.
struct SpecialBeacon : Beacon {};
struct Other : Component {};

// Road (Lamp_A, Sign), Park (Bench, Lamp_B inactive), Lamp_C at the top.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        road = w.createObject("Road");
        lampA = w.createObject("Lamp", &road->transform());
        sign = w.createObject("Sign", &road->transform());
        park = w.createObject("Park");
        bench = w.createObject("Bench", &park->transform());
        lampB = w.createObject("Lamp", &park->transform());
        lampC = w.createObject("Lamp");
        for (GameObject* o : {lampA, lampB, lampC}) o->setTag("Light");
        sign->setTag("Sign");
        // Ids 1, 2, 3 number the active beacons by their objects' creation, but they are attached
        // as 3, 1, 2. A result in attachment order would therefore read {3, 1, 2} and fail.
        beacon(lampC, 3);
        beacon(lampA, 1);
        beacon(bench, 2);
        lampB->addComponent<SpecialBeacon>()->id = 4;
        lampB->setActive(false);
    }
    Beacon* beacon(GameObject* o, int id) {
        Beacon* b = o->addComponent<Beacon>();
        b->id = id;
        return b;
    }
    static std::vector<int> ids(const std::vector<Beacon*>& list) {
        std::vector<int> out;
        for (Beacon* b : list) out.push_back(b->id);
        return out;
    }
    World w;
    GameObject *road, *lampA, *sign, *park, *bench, *lampB, *lampC;
};

TEST_F(Lookups, ByNameIsTheFirstActiveInCreationOrder) {
    EXPECT_EQ(w.find("Lamp"), lampA);
    lampA->setActive(false);
    EXPECT_EQ(w.find("Lamp"), lampC);  // lamp B is inactive
    EXPECT_EQ(w.find("Nothing"), nullptr);
}

TEST_F(Lookups, ByPathFromATopObject) {
    EXPECT_EQ(w.find("Road/Lamp"), lampA);
    EXPECT_EQ(w.find("Road/Sign"), sign);
    EXPECT_EQ(w.find("Park/Bench"), bench);
    EXPECT_EQ(w.find("Park/Lamp"), nullptr);  // inactive
    EXPECT_EQ(w.find("Sign/Lamp"), nullptr);  // Sign is no top object
    EXPECT_EQ(w.find("Road/Nothing"), nullptr);
    // Inactive ancestors hide the whole branch.
    park->setActive(false);
    EXPECT_EQ(w.find("Park/Bench"), nullptr);
    EXPECT_EQ(w.find("Bench"), nullptr);
}

TEST_F(Lookups, ByTagInCreationOrder) {
    EXPECT_EQ(w.findWithTag("Light"), lampA);
    EXPECT_EQ(w.findObjectsWithTag("Light"), (std::vector<GameObject*>{lampA, lampC}));
    EXPECT_EQ(w.findWithTag("Sign"), sign);
    // Road is the first object created and was given no tag, so it answers for the default one.
    EXPECT_EQ(w.findWithTag("Untagged"), road);
    EXPECT_EQ(w.findWithTag("None"), nullptr);
    EXPECT_TRUE(sign->compareTag("Sign"));
}

TEST_F(Lookups, ByComponentTypeInEngineOrder) {
    // Engine order follows the objects' creation, not the order the
    // components were added in (lamp C's first).
    EXPECT_EQ(ids(w.findObjectsOfType<Beacon>()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.findObjectOfType<Beacon>()->id, 1);
    // Passing true lets inactive objects in. Lamp B was created before lamp C, so its 4 lands
    // ahead of the 3.
    EXPECT_EQ(ids(w.findObjectsOfType<Beacon>(true)), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(w.findObjectOfType<SpecialBeacon>(), nullptr);
    EXPECT_EQ(w.findObjectOfType<SpecialBeacon>(true)->id, 4);
    EXPECT_EQ(w.findObjectOfType<Other>(), nullptr);
    // Pending destruction counts as gone at once.
    w.destroy(lampA);
    EXPECT_EQ(ids(w.findObjectsOfType<Beacon>()), (std::vector<int>{2, 3}));
}

TEST_F(Lookups, ComponentsInChildrenAndParents) {
    EXPECT_EQ(ids(road->getComponentsInChildren<Beacon>()), (std::vector<int>{1}));
    EXPECT_EQ(ids(park->getComponentsInChildren<Beacon>()), (std::vector<int>{2}));
    EXPECT_EQ(ids(park->getComponentsInChildren<Beacon>(true)), (std::vector<int>{2, 4}));
    EXPECT_EQ(park->getComponentInChildren<Beacon>()->id, 2);
    // Lamp A is a sibling of the sign, and the upward search leaves siblings out. Called on lamp A
    // it succeeds, because the search begins at the object itself.
    EXPECT_EQ(sign->getComponentInParent<Beacon>(), nullptr);
    EXPECT_EQ(lampA->getComponentInParent<Beacon>()->id, 1);
}

TEST_F(Lookups, DestroyedObjectsGoFromLookupsAfterTheFrame) {
    w.destroy(road);
    EXPECT_EQ(w.find("Road/Lamp"), nullptr);  // marked at once
    w.frame(0.02f);
    EXPECT_EQ(w.find("Lamp"), lampC);
    EXPECT_EQ(w.findObjectsWithTag("Light"), (std::vector<GameObject*>{lampC}));
    // Seven objects less Road and its two children leaves four: destroying a parent takes its
    // children along.
    EXPECT_EQ(w.objects().size(), 4u);
}

TEST(RefHandles, ReadAbsentAfterDestroyEvenWhenTheSlotIsReused) {
    World w;
    GameObject* first = w.createObject("first");
    Beacon* b = first->addComponent<Beacon>();
    Ref<GameObject> objectRef(first);
    Ref<Beacon> beaconRef(b);
    Ref<Component> baseRef(beaconRef);
    // Read before the destroy, since `first` must not be used once the frame has ended.
    const uint32_t slot = first->handleSlot();
    w.destroy(first);
    EXPECT_TRUE(objectRef);  // until the end of the frame
    w.frame(0.02f);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(beaconRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(objectRef.get(), nullptr);
    EXPECT_TRUE(objectRef == nullptr);

    // New objects take the freed slots; the old handles still read absent.
    std::vector<GameObject*> fresh;
    // The freed slot may go to a new object, its transform or its beacon, so all three are
    // compared. The loop stops at the first match and gives up after eight objects.
    bool reused = false;
    for (int i = 0; i < 8 && !reused; ++i) {
        GameObject* o = w.createObject("fresh");
        o->addComponent<Beacon>();
        fresh.push_back(o);
        reused = o->handleSlot() == slot || o->getComponent<Beacon>()->handleSlot() == slot ||
                 o->transform().handleSlot() == slot;
    }
    // Without a reused slot the checks below would show nothing about reuse, so the test stops
    // here.
    ASSERT_TRUE(reused) << "no new object took the freed slot";
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(beaconRef);
    EXPECT_FALSE(baseRef);
    // Casting down from the base handle must not revive it either.
    EXPECT_EQ(refCast<Beacon>(baseRef).get(), nullptr);
    // Fresh handles work, and two handles to one object compare equal.
    Ref<GameObject> again(fresh.back());
    EXPECT_TRUE(again);
    EXPECT_TRUE(again == Ref<GameObject>(fresh.back()));
    EXPECT_FALSE(Ref<GameObject>());
}

}  // namespace
