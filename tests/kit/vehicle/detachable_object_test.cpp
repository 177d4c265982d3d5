// Body panels: wearing loose, hanging on a hinge, breaking what is on them
// and falling off, on the small damage rig with the real physics.

#include "kit/vehicle/detachable_object.h"
#include "damage_fixture.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "kit/vehicle/glass_do.h"

#include <gtest/gtest.h>

namespace damage_test {
namespace {

struct PanelRig : DamageRig {
    DetachableObject* panel = nullptr;
    GlassDO* glass = nullptr;
    BoxCollider* box = nullptr;

    /// A bonnet-like panel at the front, hinged at its back edge when `hinged`.
    template <class F>
    PanelRig(bool hinged, F&& configure) {
        world.beginBatch();
        GameObject* o = world.createObject("Bonnet", &root->transform());
        o->transform().setLocalPosition(Vec3(0, 1.0f, 1.5f));
        box = o->addComponent<BoxCollider>();
        box->setSize(Vec3(1.4f, 0.05f, 1.0f));
        box->setEnabled(false);  // part of the car's shape only once it is loose
        panel = o->addComponent<DetachableObject>();
        panel->Mass = 15;
        panel->BreakForce = 1e9f;
        if (hinged) {
            PartJoint j;
            j.hingeAnchor = Vec3(0, 0, -0.5f);
            j.hingeAxis = Vec3(1, 0, 0);
            panel->Joints.push_back(j);
        }
        GameObject* lamp = world.createObject("Lamp", &o->transform());
        glass = lamp->addComponent<GlassDO>();
        configure(*panel);
        world.endBatch();
    }
    PanelRig() : PanelRig(true, [](DetachableObject&) {}) {}
};

TEST(DetachableObject, APanelWithNoLooseForceHangsFromTheFirstFrame) {
    PanelRig rig(true, [](DetachableObject& p) { p.LooseForce = 0; });
    rig.step(1);
    EXPECT_TRUE(rig.panel->IsLoose());
    ASSERT_NE(rig.panel->RB(), nullptr);
    EXPECT_EQ(rig.panel->ParentBody(), rig.body);
    EXPECT_NE(rig.panel->Hinge(), nullptr);
    EXPECT_TRUE(rig.box->enabled());
    EXPECT_NEAR(rig.body->mass(), 1000 - 15, 1e-3f);  // the panel's mass left the car
    rig.step(1);
    EXPECT_TRUE(rig.glass->IsDead());  // what is on a loose panel breaks
    EXPECT_TRUE(rig.panel->ChildsIsDestroyed());
    EXPECT_FALSE(rig.panel->IsDetached());
}

struct LooseCase {
    bool useLoseHealth;
    float looseForce;
    float hit;
    int hits;
    bool loose;
};

TEST(DetachableObject, HitsWearAPanelLooseByTheRules) {
    const LooseCase cases[] = {
        {true, 1, 0.6f, 1, false}, {true, 1, 0.6f, 2, true},   {false, 1, 0.6f, 2, false},
        {false, 1, 1.0f, 1, true}, {true, -1, 5.0f, 3, false},
    };
    for (const LooseCase& c : cases) {
        PanelRig rig(true, [&](DetachableObject& p) {
            p.UseLoseHealth = c.useLoseHealth;
            p.LooseForce = c.looseForce;
        });
        rig.settle();
        for (int i = 0; i < c.hits; ++i) rig.panel->SetDamageForce(c.hit);
        EXPECT_EQ(rig.panel->IsLoose(), c.loose)
            << "lose health " << c.useLoseHealth << " force " << c.looseForce << " hits " << c.hits;
    }
}

TEST(DetachableObject, ALoosePanelWithoutHingesFallsOffInItsNextFrame) {
    PanelRig rig(false, [](DetachableObject& p) { p.LooseForce = 0; });
    rig.step(1);
    EXPECT_TRUE(rig.panel->IsLoose());
    rig.step(1);
    EXPECT_TRUE(rig.panel->IsDetached());
    EXPECT_EQ(rig.panel->transform().parent(), nullptr);
    EXPECT_FALSE(rig.panel->enabled());
    EXPECT_EQ(rig.damage->DetachedPanelCount(), 1);
}

TEST(DetachableObject, AHingeDraggedMoreThanHalfAMetreLetsGo) {
    for (const float drag : {0.45f, 0.55f}) {
        PanelRig rig;
        rig.settle();
        rig.panel->SetAsLoose();
        ASSERT_NE(rig.panel->Hinge(), nullptr);
        const Vec3 anchor = rig.panel->transform().transformPoint(Vec3(0, 0, -0.5f));
        EXPECT_NEAR(glm::length(rig.root->transform().inverseTransformPoint(anchor) -
                                rig.panel->Hinge()->connectedAnchor()),
                    0, 1e-5f);
        rig.panel->onFrame();  // breaks the lamp, the hinge is where it was made
        EXPECT_FALSE(rig.panel->IsDetached());
        // Pull the panel (and its hinge anchor) away while the joint holds.
        rig.panel->transform().setPosition(rig.panel->transform().position() + Vec3(drag, 0, 0));
        rig.panel->onFrame();
        EXPECT_EQ(rig.panel->IsDetached(), drag > 0.5f) << "drag " << drag;
    }
}

TEST(DetachableObject, ADamageCheckPointNearAHitWearsThePanel) {
    PanelRig rig(true, [](DetachableObject& p) {
        p.LooseForce = 5;
        p.DamageCheckPoints = {Vec3(0, 0, 0.5f)};  // the panel's front edge
    });
    rig.addPart("Engine", Vec3(0, 0.5f, 1.5f));
    rig.settle();
    ASSERT_EQ(rig.damage->DetachableObjects().size(), 1u);
    // A hit 0.1 m below the front edge, strength 20: radius 1.2 m.
    rig.damage->SetDamage(rig.frontRecord(20, Vec3(0, 0.9f, 2.0f)));
    rig.damage->FinalizeDamage();
    EXPECT_LT(rig.panel->LooseHealth(), 5);
    EXPECT_TRUE(rig.panel->IsLoose());
    // A weak hit at the back stays out of reach of the check point.
    PanelRig far(true, [](DetachableObject& p) {
        p.LooseForce = 5;
        p.DamageCheckPoints = {Vec3(0, 0, 0.5f)};
    });
    far.settle();
    far.damage->SetDamage(far.frontRecord(3, Vec3(0, 0.5f, -2.0f)));
    EXPECT_EQ(far.panel->LooseHealth(), 5);
}

TEST(DetachableObject, ALoosePanelSwingsOnItsHingeWithTheCar) {
    PanelRig rig(true, [](DetachableObject& p) { p.LooseForce = 0; });
    rig.body->setUseGravity(true);
    rig.step(1);
    // The car falls; the panel hangs on and goes with it.
    rig.step(50);
    EXPECT_FALSE(rig.panel->IsDetached());
    const Vec3 anchor = rig.panel->transform().transformPoint(Vec3(0, 0, -0.5f));
    const Vec3 onCar = rig.root->transform().transformPoint(rig.panel->Hinge()->connectedAnchor());
    EXPECT_LT(glm::length(anchor - onCar), 0.05f);
}

}  // namespace
}  // namespace damage_test
