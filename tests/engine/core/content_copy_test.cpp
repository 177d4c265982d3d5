/*
 * Checks copying of object trees and spawning from templates. References to something inside the
 * source tree must lead to the matching part of the copy, while references to something outside
 * keep their target. The fixture builds one tree with both kinds, and the tests copy it whole,
 * copy a child alone, or destroy the copy. The template test instead loads its source from a file
 * through Resources and spawns it twice. Kitchen::created counts creation hooks, so it is zeroed
 * once the tree stands and read after spawning.
 */
#include "content_fixture.h"

using namespace engine;
using ct::ContentTest;
using ct::Kitchen;
using ct::Marker;
using ct::Tuning;

namespace {

// Rig (Kitchen) with a child Wheel (Marker, Kitchen, inactive Spare below
// it); Outside holds two Markers. Rig's fields point inside (Wheel, itself)
// and outside (Outside's second Marker, a generated asset).
class Copies : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        useContent();
        // Ownership passes to Resources with the unique_ptr, and the fixture keeps a plain pointer
        // to compare identities with.
        tuning = static_cast<Tuning*>(Resources::add("gen/Tune", std::make_unique<Tuning>()));
        outside = world.createObject("Outside");
        // Two Markers on one object, so that a reference to the second shows whether copying keeps
        // the exact component or falls back to the first of its type.
        outside->addComponent<Marker>()->Id = 1;
        outside->addComponent<Marker>()->Id = 2;
        world.beginBatch();
        rig = world.createObject("Rig");
        // With the rig moved and turned, the wheel's world pose differs from its local (0, 0, 2),
        // so a test can tell which of the two a copy kept.
        rig->transform().setPosition({1, 2, 3});
        rig->transform().setRotation(rot::euler(0, 90, 0));
        wheel = world.createObject("Wheel", &rig->transform());
        wheel->transform().setLocalPosition({0, 0, 2});
        wheel->addComponent<Marker>()->Id = 9;
        spare = world.createObject("Spare", &wheel->transform());
        spare->setActive(false);

        k = rig->addComponent<Kitchen>();
        k->Speed = 33;
        k->DriveMode = ct::Drive::All;
        k->Tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
        k->MaskNames = LayerMask::of(3) | LayerMask::of(9);
        k->TiltXyzw = rot::euler(5, 6, 7);
        k->Response = Curve{{0, 1, 0, 0.5f}, {4, 2, -1, 0}};
        k->Route = {{"p", {1, 2, 3}, 0.5f}, {"q", {4, 5, 6}, 0}};
        k->Other.reset(wheel);
        k->Home.reset(rig);
        k->Target.reset(outside->getComponents<Marker>()[1]);
        k->Settings.reset(tuning);

        wk = wheel->addComponent<Kitchen>();
        // The wheel's references lead out of the tree, to a component on its own object, and up to
        // the root, so remapping has to work in each direction.
        wk->Other.reset(outside);
        wk->Target.reset(wheel->getComponent<Marker>());
        wk->Home.reset(rig);
        // Disabled so that the tests can see both that the flag is copied and that the creation
        // hook still comes.
        wk->setEnabled(false);
        world.endBatch();
        // Drops the hooks counted while building, so one whole copy, with a Kitchen on Rig and one
        // on Wheel, gives exactly 2.
        Kitchen::created = 0;
    }
    Tuning* tuning = nullptr;
    // Borrowed pointers: the objects were created by the world, and a test that destroys one must
    // not use its pointer afterwards.
    GameObject *outside = nullptr, *rig = nullptr, *wheel = nullptr, *spare = nullptr;
    Kitchen *k = nullptr, *wk = nullptr;
};

TEST_F(Copies, ACopyIsDeepAndItsInnerReferencesPointIntoIt) {
    GameObject* copy = world.instantiate(*rig);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, rig);
    Transform* copyWheelT = copy->transform().find("Wheel");
    ASSERT_NE(copyWheelT, nullptr);
    GameObject* copyWheel = &copyWheelT->gameObject();
    EXPECT_NE(copyWheel, wheel);
    ASSERT_NE(copy->transform().find("Wheel/Spare"), nullptr);
    // Reads the object's own flag, which is what SetUp switched off on Spare; its parents stay
    // active.
    EXPECT_FALSE(copy->transform().find("Wheel/Spare")->gameObject().activeSelf());

    auto* ck = copy->getComponent<Kitchen>();
    ASSERT_NE(ck, nullptr);
    EXPECT_NE(ck, k);
    EXPECT_EQ(ck->Speed, 33.0f);
    EXPECT_EQ(ck->DriveMode, ct::Drive::All);
    EXPECT_EQ(ck->Tint, k->Tint);
    EXPECT_EQ(ck->MaskNames, k->MaskNames);
    EXPECT_TRUE(rot::approxEqual(ck->TiltXyzw, k->TiltXyzw));
    // The keys sit at 0 and 4, so these times fall before the first key, on it, between the two
    // and after the last. Comparing results also covers the tangents and the behaviour beyond the
    // ends.
    for (float t : {-1.0f, 0.0f, 1.3f, 2.0f, 3.9f, 9.0f})
        EXPECT_EQ(ck->Response.evaluate(t), k->Response.evaluate(t)) << t;
    ASSERT_EQ(ck->Route.size(), 2u);
    EXPECT_EQ(ck->Route[1].Label, "q");
    EXPECT_TRUE(vec::approxEqual(ck->Route[1].At, {4, 5, 6}));
    EXPECT_EQ(ck->Route[0].Wait, 0.5f);

    // Inside the copied tree: remapped to the copy.
    EXPECT_EQ(ck->Other.get(), copyWheel);
    EXPECT_EQ(ck->Home.get(), copy);
    auto* cwk = copyWheel->getComponent<Kitchen>();
    ASSERT_NE(cwk, nullptr);
    // The wheel in the source has a Marker too, so the comparison is with the one on the copied
    // wheel; a reference left unmapped would fail here.
    EXPECT_EQ(cwk->Target.get(), copyWheel->getComponent<Marker>());
    EXPECT_EQ(cwk->Home.get(), copy);
    EXPECT_FALSE(cwk->enabled());
    // Outside it: the very same targets, the second Marker included.
    EXPECT_EQ(ck->Target.get(), k->Target.get());
    EXPECT_EQ(ck->Target->Id, 2);
    EXPECT_EQ(cwk->Other.get(), outside);
    EXPECT_EQ(ck->Settings.get(), tuning);
    // The original is untouched and independent of the copy.
    EXPECT_EQ(k->Other.get(), wheel);
    // Done after the value checks because it alters the copy. A list shared between the two would
    // show the new label in the original.
    ck->Route[0].Label = "changed";
    EXPECT_EQ(k->Route[0].Label, "p");
    // Both copied Kitchens got their creation hook (disabled ones too), after their fields.
    EXPECT_EQ(Kitchen::created, 2);
    EXPECT_EQ(ck->speedWhenCreated, 33.0f);
}

TEST_F(Copies, ACopyAtTheTopKeepsTheOriginalsPlaceInTheWorld) {
    GameObject* copy = world.instantiate(*rig);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(vec::approxEqual(copy->transform().position(), rig->transform().position()));
    EXPECT_TRUE(rot::approxEqual(copy->transform().rotation(), rig->transform().rotation()));
    // A copy of a child, with no parent given: where the child is, not at its local values.
    GameObject* loose = world.instantiate(*wheel);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->transform().parent(), nullptr);
    // The wheel stands 2 units from the rig at (1, 2, 3), and the copy without a parent must stand
    // there too. The pose is recomputed from the parent chain, hence a tolerance.
    EXPECT_LT(vec::distance(loose->transform().position(), wheel->transform().position()), 1e-5f);
    EXPECT_TRUE(rot::approxEqual(loose->transform().rotation(), wheel->transform().rotation()));
    // Under a given parent the local values hold.
    GameObject* holder = world.createObject("Holder");
    // Placed far away, so keeping the world pose under this parent would give local values nowhere
    // near (0, 0, 2).
    holder->transform().setPosition({100, 0, 0});
    GameObject* held = world.instantiate(*wheel, &holder->transform());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->transform().parent(), &holder->transform());
    EXPECT_TRUE(vec::approxEqual(held->transform().localPosition(), {0, 0, 2}));
    // Or an explicit pose.
    GameObject* placed = world.instantiate(*rig, {7, 8, 9}, rot::euler(0, 0, 45));
    EXPECT_TRUE(vec::approxEqual(placed->transform().position(), {7, 8, 9}));
    EXPECT_TRUE(rot::approxEqual(placed->transform().rotation(), rot::euler(0, 0, 45)));
}

TEST_F(Copies, SpawningATemplateRemapsItsReferencesToTheSpawn) {
    // Target names a child by path although the field holds a Marker, so the component has to be
    // found on that object. Home uses "." for the template's own root.
    write("Kart.template.json", R"({"name": "Kart",
      "components": [{"type": "CtKitchen", "Speed": 10, "Target": "Body", "Home": ".",
                      "Settings": {"asset": "gen/Tune"}}],
      "children": [{"name": "Body", "components": [{"type": "CtMarker", "Id": 7}]}]})");
    useContent();
    // Registered again after the second useContent and before the load, because the template's
    // Settings refers to gen/Tune by name.
    tuning = static_cast<Tuning*>(Resources::add("gen/Tune", std::make_unique<Tuning>()));
    std::string why;
    GameObject* proto = Resources::loadTemplate("Kart", why);
    ASSERT_NE(proto, nullptr) << why;
    EXPECT_TRUE(proto->isTemplate());
    EXPECT_EQ(Kitchen::created, 0);  // templates get no hooks

    // Given a component, instantiate copies the whole object it sits on, children included, and
    // returns the matching component of the copy. Spawning twice shows that the copies do not
    // share targets.
    auto* a = world.instantiate(*proto->getComponent<Kitchen>());
    auto* b = world.instantiate(*proto->getComponent<Kitchen>());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Speed, 10.0f);
    EXPECT_EQ(a->Home.get(), &a->gameObject());
    EXPECT_EQ(b->Home.get(), &b->gameObject());
    EXPECT_EQ(a->Target.get(), a->transform().find("Body")->gameObject().getComponent<Marker>());
    EXPECT_EQ(a->Settings.get(), tuning);
    // One Kitchen for each of the two spawns; the template's own still adds nothing.
    EXPECT_EQ(Kitchen::created, 2);
    EXPECT_FALSE(a->gameObject().isTemplate());
    // The template keeps pointing into itself.
    auto* pk = proto->getComponent<Kitchen>();
    EXPECT_EQ(pk->Home.get(), proto);
    // Every part of a spawn knows its world, made before it joined the world
    // or added after; a template's parts have none.
    Marker* body = a->transform().find("Body")->gameObject().getComponent<Marker>();
    const Component* parts[] = {a, &a->transform(), body};
    for (const Component* c : parts) EXPECT_EQ(c->world(), &world);
    EXPECT_EQ(a->gameObject().addComponent<Marker>()->world(), &world);
    EXPECT_EQ(pk->world(), nullptr);
    EXPECT_EQ(proto->transform().world(), nullptr);
}

TEST_F(Copies, ADestroyedCopyLeavesTheOriginalAlone) {
    GameObject* copy = world.instantiate(*rig);
    // Taken before the destruction, because the plain copy pointer must not be followed
    // afterwards, while a Ref can be asked whether its target is still there.
    Ref<Kitchen> copyKitchen(copy->getComponent<Kitchen>());
    world.destroy(copy);
    // The checks wait for one frame after destroy, so the test makes no claim that the removal is
    // immediate.
    world.frame(0.02f);
    EXPECT_FALSE(copyKitchen);
    EXPECT_EQ(k->Other.get(), wheel);
    EXPECT_EQ(world.find("Rig/Wheel"), wheel);
}

}  // namespace
