/*
 * Checks how a PlayerController passes one vehicle on to the components in its InitializeObjects
 * list. Most tests build a small rig by hand, with two listed children that count their calls, and
 * bind a TestCar through Initialize or through the TargetVehicle field. They cover a null vehicle,
 * a second binding and a list that holds the controller itself. The last test loads both rig
 * templates from the content folder and follows one binding through input, camera and dashboard,
 * down to the speed text on the panel.
 */
#include "engine/core/resources.h"
#include "engine/ui/ui_text.h"
#include "kit/player/camera_controller.h"
#include "kit/player/player_controller.h"
#include "kit/player/user_input.h"
#include "kit/presentation/car_state_ui.h"
#include "rig_fixture.h"

namespace playertest {
namespace {

using Torvek::CameraController;
using Torvek::InitializePlayer;
using Torvek::PlayerController;
using Torvek::UserInput;

// Records every Initialize it receives.
class Listed : public InitializePlayer {
public:
    // Counts before handing on to the base class, so a call the base refuses would still be
    // counted.
    bool Initialize(Torvek::VehicleController* v) override {
        ++calls;
        return InitializePlayer::Initialize(v);
    }
    int calls = 0;
};

class PlayerRig : public RigWorld {
protected:
    // Returns the controller and hands the two listed children back through a and b; the world
    // owns all three objects. The controller is added before its list is filled, so a test that
    // needs both the list and TargetVehicle in place from the start wraps this call in a batch.
    PlayerController* rig(Listed*& a, Listed*& b) {
        GameObject* root = w.createObject("Rig");
        a = w.createObject("A", &root->transform())->addComponent<Listed>();
        b = w.createObject("B", &root->transform())->addComponent<Listed>();
        auto* pc = root->addComponent<PlayerController>();
        pc->InitializeObjects = {a, b};
        return pc;
    }
};

TEST_F(PlayerRig, InitializeWithoutVehicleRemovesTheRig) {
    LogCapture log;
    Listed *a, *b;
    PlayerController* pc = rig(a, b);
    // Taken before Initialize, because the failed call is what gets this object removed.
    GameObject* root = &pc->gameObject();
    EXPECT_FALSE(pc->Initialize(nullptr));
    EXPECT_EQ(log.count("Error initialize player: Car is null"), 1);
    // The null check must come before the walk through the list: no listed component may see the
    // null vehicle.
    EXPECT_EQ(a->calls + b->calls, 0);
    EXPECT_FALSE(a->IsInitialized());
    // The Ref turns false once its object is destroyed, so the check after the frame never touches
    // the raw pointer.
    Ref<GameObject> gone(root);
    frame();
    EXPECT_FALSE(gone);
}

TEST_F(PlayerRig, SecondInitializeRebindsEveryListedComponent) {
    Listed *a, *b;
    PlayerController* pc = rig(a, b);
    TestCar* first = car("Car_0");
    TestCar* second = car("Car_1", {10, 0, 0});
    EXPECT_TRUE(pc->Initialize(first));
    EXPECT_TRUE(pc->Initialize(second));
    // Two calls in all, one per Initialize: being bound already must not make the controller skip
    // its list.
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(b->Vehicle(), second);
    EXPECT_EQ(b->Car(), second);
}

TEST_F(PlayerRig, TargetVehicleBindsTheWholeListAtTheFirstFrame) {
    TestCar* c = car("Car_0");
    Listed *a, *b;
    w.beginBatch();
    PlayerController* pc = rig(a, b);
    pc->TargetVehicle = c;
    w.endBatch();
    frame();
    EXPECT_TRUE(pc->IsInitialized());
    EXPECT_EQ(a->Car(), c);
    EXPECT_EQ(b->calls, 1);
}

TEST_F(PlayerRig, ListingTheControllerItselfDoesNotRecurse) {
    Listed *a, *b;
    PlayerController* pc = rig(a, b);
    // The list is now a, b and the controller. Unless it passes over itself, Initialize would call
    // itself without end.
    pc->InitializeObjects.push_back(pc);
    EXPECT_TRUE(pc->Initialize(car("Car_0")));
    EXPECT_EQ(a->calls, 1);
}

TEST_F(PlayerRig, TemplatesCarryInputCameraPresetsWindAndPanel) {
    for (const char* name : {"rigs/PlayerController", "rigs/PlayerController_ForMobile"}) {
        std::string why;
        GameObject* templ = engine::Resources::loadTemplate(name, why);
        ASSERT_NE(templ, nullptr) << name << ": " << why;
        GameObject* spawned = w.instantiate(*templ);
        auto* pc = spawned->getComponent<PlayerController>();
        ASSERT_NE(pc, nullptr);
        // Input, camera and the dashboard, bound in the same call.
        ASSERT_EQ(pc->InitializeObjects.size(), 3u);
        // The position in the list matters here: 0 is the input, 1 the camera and 2 the dashboard.
        EXPECT_NE(dynamic_cast<UserInput*>(pc->InitializeObjects[0].get()), nullptr);
        auto* cam = dynamic_cast<CameraController*>(pc->InitializeObjects[1].get());
        ASSERT_NE(cam, nullptr);
        // Stops the test here if the list is short, since presets 0 to 2 are read by index below.
        ASSERT_GE(cam->CameraPresets.size(), 3u);
        EXPECT_EQ(cam->CameraPresets[0].PresetName, "Chase near");
        EXPECT_TRUE(cam->CameraPresets[1].EnableGForceOffset);
        EXPECT_EQ(cam->CameraPresets[2].PresetName, "Bonnet");
        EXPECT_TRUE(cam->SpeedWindSource);
        EXPECT_TRUE(cam->MainCamera);
        EXPECT_NE(spawned->transform().find("GamePanelUI"), nullptr);
        // Both passes share one world, so the template name keeps the two car names apart.
        TestCar* c = car(std::string("Car_") + name);
        EXPECT_TRUE(pc->Initialize(c));
        // The list holds InitializePlayer pointers, so the input is cast to ICarControl before the
        // two addresses are compared.
        EXPECT_EQ(c->CarControl(),
                  dynamic_cast<Torvek::ICarControl*>(pc->InitializeObjects[0].get()));
        EXPECT_EQ(cam->Car(), c);
        auto* dash = dynamic_cast<Torvek::CarStateUI*>(pc->InitializeObjects[2].get());
        ASSERT_NE(dash, nullptr);
        EXPECT_EQ(dash->Car(), c);
        EXPECT_EQ(&dash->gameObject(), &spawned->transform().find("GamePanelUI")->gameObject());
        // Every widget the dashboard names is in the panel.
        EXPECT_TRUE(dash->CurrentSpeedText && dash->CurrentGearText && dash->MeasurementUnits &&
                    dash->ArrowRotateTransform && dash->FillTachometrImage &&
                    dash->TurboArrowTransform && dash->BoostFillImage && dash->WheelImageRef &&
                    dash->EngineImage);
        EXPECT_EQ(dash->MeasurementUnits->text, "kmh");
        c->setMotion(10);
        frame();
        // 10 m/s × 3.6 = 36 km/h, matching the "kmh" label checked above.
        EXPECT_EQ(dash->CurrentSpeedText->text, "36");
    }
}

}  // namespace
}  // namespace playertest
