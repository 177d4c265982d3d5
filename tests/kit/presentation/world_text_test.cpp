// Hints that fade when something drives through their volume, objects that
// keep facing a target, and labels placed where the camera sees them.

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "kit/presentation/disappearing_text.h"
#include "kit/presentation/look_at_component.h"
#include "kit/presentation/world_label.h"
#include "kit/vehicle/vehicle_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vehicle_test;

// Steps a small world one sixtieth of a second at a time and checks how hints fade, signs turn and
// labels land on the canvas. The fixture parents a label to a canvas and ties it to a separate
// hint object. A test then raises the volume callbacks itself, lets physics raise them, or moves
// transforms, runs some frames and reads the result. A finished fade removes the hint and its
// label, so pointers to them must not be used after that.
constexpr float kFrame = 1.0f / 60.0f;

class WorldText : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvasObject = rig.world.createObject("HUD");
        canvasObject->addComponent<RectTransform>();
        canvasObject->addComponent<Canvas>();
        GameObject* l = rig.world.createObject("Label", &canvasObject->transform());
        labelRect = l->addComponent<RectTransform>();
        label = l->addComponent<UIText>();
        hint = rig.world.createObject("Hint");
        text = hint->addComponent<DisappearingText>();
        // Hint and label sit in separate branches of the scene, and this reference is what joins
        // them.
        text->Text.reset(label);
        GameObject* a = rig.world.createObject("CarA");
        carA = a->addComponent<BoxCollider>();
        carB = rig.world.createObject("CarB")->addComponent<BoxCollider>();
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.world.frame(kFrame);
    }
    // Asks the world by name, because `hint` may point at a removed object by now.
    bool gone() const { return rig.world.find("Hint") == nullptr; }

    Rig rig;
    RectTransform* labelRect = nullptr;
    UIText* label = nullptr;
    GameObject* hint = nullptr;
    DisappearingText* text = nullptr;
    // Bare colliders that serve as arguments for the volume callbacks; neither is driven anywhere.
    Collider* carA = nullptr;
    Collider* carB = nullptr;
};

TEST_F(WorldText, FadesOverItsTimeOnceEnteredThenRemovesItself) {
    text->onVolumeEntered(*carA);
    ASSERT_TRUE(text->FadeStarted());
    // 89 frames are 1.483 s, so alpha is about 1 - 1.483 / 3 = 0.506.
    frames(89);  // 1.5 s of 3
    EXPECT_NEAR(label->color.a, 0.5f, 0.02f);
    // A second car entering during the fade does not restart it.
    text->onVolumeEntered(*carB);
    frames(1);
    EXPECT_LT(label->color.a, 0.5f);
    // 175 frames in all, or 2.917 s: alpha is near 0.03 and the hint still exists. The next ten
    // frames pass the 3 s mark.
    frames(85);
    EXPECT_FALSE(gone());
    EXPECT_LT(label->color.a, 0.05f);
    frames(10);
    EXPECT_TRUE(gone());
    EXPECT_EQ(rig.world.find("HUD/Label"), nullptr);  // its label went with it
}

TEST_F(WorldText, LeaveActionWaitsForTheLeaving) {
    text->Action = DisappearingText::DisappearAction::OnLeaveVolume;
    text->onVolumeEntered(*carA);
    frames(30);
    EXPECT_FALSE(text->FadeStarted());
    EXPECT_FLOAT_EQ(label->color.a, 1);
    text->onVolumeLeft(*carA);
    EXPECT_TRUE(text->FadeStarted());
    // 3.3 s of frames, longer than the whole fade.
    frames(200);
    EXPECT_TRUE(gone());
}

TEST_F(WorldText, EnterActionIgnoresLeaving) {
    // With the action left at its default, a leaving without an entry must not start anything.
    text->onVolumeLeft(*carA);
    frames(5);
    EXPECT_FALSE(text->FadeStarted());
}

TEST_F(WorldText, ADriveThroughTheTriggerStartsTheFade) {
    // The real path: a car body sliding through a trigger box.
    auto* volume = hint->addComponent<BoxCollider>();
    volume->setTrigger(true);
    volume->setSize(Vec3(10, 4, 2));
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, -6));
    // Keeps the car's own logic out of the way, so the body simply slides at the speed set below.
    car->runSteps = false;
    car->gameObject().getComponent<RigidBody>()->setVelocity(Vec3(0, 0, 15));
    // The car's centre needs 5 m to reach the box's near face, 20 frames at 15 m/s, so 60 leave
    // ample room.
    for (int i = 0; i < 60 && !text->FadeStarted(); ++i) frames(1);
    EXPECT_TRUE(text->FadeStarted());
}

TEST_F(WorldText, LookAtFacesTheTargetWithTheChosenUp) {
    GameObject* sign = rig.world.createObject("Sign");
    sign->transform().setPosition(Vec3(0, 0, 0));
    GameObject* target = rig.world.createObject("Target");
    target->transform().setPosition(Vec3(10, 0, 10));
    auto* look = sign->addComponent<LookAtComponent>();
    look->LookAtTransform.reset(&target->transform());
    frames(1);
    const Vec3 f = sign->transform().forward();
    // The target lies equally far along x and z, so each part is 10 / 14.142 = 0.7071.
    EXPECT_NEAR(f.x, 0.7071f, 1e-4f);
    EXPECT_NEAR(f.z, 0.7071f, 1e-4f);
    EXPECT_NEAR(sign->transform().up().y, 1, 1e-4f);
    look->UpWorld = Direction::down;
    frames(1);
    EXPECT_NEAR(sign->transform().forward().x, 0.7071f, 1e-4f);
    EXPECT_NEAR(sign->transform().up().y, -1, 1e-4f);  // upside down, still facing it
    // Following a moving target.
    target->transform().setPosition(Vec3(0, 0, -5));
    frames(1);
    EXPECT_NEAR(sign->transform().forward().z, -1, 1e-4f);
}

TEST_F(WorldText, LabelSitsWhereTheCameraSeesItsObject) {
    GameObject* camObject = rig.world.createObject("Camera");
    camObject->setTag("MainCamera");
    auto* cam = camObject->addComponent<Camera>();
    cam->fieldOfView = 60;
    auto* world = hint->addComponent<WorldLabel>();
    world->Label.reset(labelRect);
    // Equal to the object's distance below, which is why the expected scale is 1.
    world->ReferenceDistance = 20;
    hint->transform().setPosition(Vec3(0, 0, 20));
    frames(1);
    EXPECT_TRUE(world->Shown());
    EXPECT_NEAR(labelRect->anchoredPosition().x, 0, 1e-3f);
    EXPECT_NEAR(labelRect->anchoredPosition().y, 0, 1e-3f);
    EXPECT_NEAR(labelRect->transform().localScale().x, 1, 1e-4f);
    // Up by tan(30°)·20 is the top edge of the picture: half the canvas up.
    hint->transform().setPosition(Vec3(0, 20 * std::tan(glm::radians(30.0f)), 20));
    frames(1);
    // Half the canvas height, so the canvas here is 1080 units tall.
    EXPECT_NEAR(labelRect->anchoredPosition().y, 540, 0.5f);
    // Behind the camera: hidden.
    hint->transform().setPosition(Vec3(0, 0, -5));
    frames(1);
    EXPECT_FALSE(world->Shown());
    EXPECT_FALSE(label->gameObject().activeSelf());
}

}  // namespace
