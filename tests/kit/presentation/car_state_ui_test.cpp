// The dashboard against a car whose state the test sets: speed rounding,
// gear text, rev states and colours, gauges, the damage diagram and its
// handlers.

#include "kit/presentation/car_state_ui.h"
#include "engine/physics/physics_components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "kit/core/kit_types.h"
#include "kit/presentation/display_components.h"
#include "kit/vehicle/vehicle_components.h"
#include "kit/vehicle/vehicle_fixture.h"

#include "engine/core/resources.h"
#include "kit/core/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace vehicle_test;
using RpmState = CarStateUI::RpmState;

constexpr float kFrame = 1.0f / 60.0f;

// Builds a complete dashboard beside a car but leaves the two unbound. Each test calls Initialize
// itself, so it can first change the car or the HUD settings that binding reads, such as the
// engine flags or the refresh interval.
class Dashboard : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before every test while the component registrations last for the whole
        // process, so the flag lets them happen once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::registerUiComponents();
            engine::registerPhysicsComponents();
            Torvek::registerVehicleComponents();
            Torvek::registerDisplayComponents();
        }
        // The needle, the fill and the rev states in the tests are worked out from these limits.
        // With both at 7000, half scale is 3500 rpm.
        car = rig.addCar(Vec3(0, 0.6f, 0), [](CarProbe& c) {
            c.Engine.MaxRPM = 7000;
            c.Engine.CutOffRPM = 7000;
            c.Engine.EnableTurbo = true;
            c.Engine.EnableBoost = true;
            c.Engine.BoostAmount = 4;
        });
        // Without its own steps the car keeps the speed, gear and revs that a test gives it until
        // the frame that displays them.
        car->runSteps = false;
        World& w = rig.world;
        GameObject* root = w.createObject("GamePanelUI");
        root->addComponent<RectTransform>();
        root->addComponent<Canvas>();
        auto node = [&](const char* name, GameObject* parent) {
            GameObject* o = w.createObject(name, &parent->transform());
            o->addComponent<RectTransform>();
            return o;
        };
        hud = root->addComponent<CarStateUI>();
        hud->CurrentSpeedText.reset(node("Speed", root)->addComponent<UIText>());
        hud->CurrentGearText.reset(node("Gear", root)->addComponent<UIText>());
        hud->MeasurementUnits.reset(node("Units", root)->addComponent<UIText>());
        hud->GearCircleImage.reset(node("Ring", root)->addComponent<UIImage>());
        GameObject* needle = node("Needle", root);
        hud->ArrowRotateTransform.reset(&needle->transform());
        // The image hangs under the rotating transform, so it turns with the needle while its
        // colour is set separately.
        hud->ArrowImage.reset(node("Arrow", needle)->addComponent<UIImage>());
        // The needle sweeps from 135 at zero revs down to -135 at MaxRPM, and the arc fills from 0
        // to 0.75 over the same range.
        hud->ZeroRpmArrowAngle = 135;
        hud->MaxRpmArrowAnle = -135;
        hud->FillTachometrImage.reset(node("Arc", root)->addComponent<UIImage>());
        hud->MaxRpmFill = 0.75f;
        turbo = node("Turbo", root);
        hud->TurboStateGO.reset(turbo);
        hud->TurboArrowTransform.reset(&node("TurboNeedle", turbo)->transform());
        boost = node("Boost", root);
        hud->BoostStateGO.reset(boost);
        hud->BoostFillImage.reset(node("Fill", boost)->addComponent<UIImage>());
        GameObject* diagram = node("Damage", root);
        hud->WheelImageRef.reset(node("Wheel", diagram)->addComponent<UIImage>());
        hud->EngineImage.reset(node("Engine", diagram)->addComponent<UIImage>());
        // The damageable engine belongs to the car and must be assigned before Initialize, which
        // hides the engine icon when there is none.
        enginePart = w.createObject("Engine", &car->transform())->addComponent<DamageableObject>();
        car->EngineDamageableObject.reset(enginePart);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rig.world.frame(kFrame);
    }
    std::string speedText() const { return hud->CurrentSpeedText->text; }
    std::string gearText() const { return hud->CurrentGearText->text; }
    // Brings the angle into the range from -180 to 180, so the end of the needle's sweep compares
    // as -135 and not as 225.
    float zAngle(const Transform& t) const {
        float z = rot::eulerAngles(t.localRotation()).z;
        return z > 180 ? z - 360 : z;
    }

    Rig rig;
    CarProbe* car = nullptr;
    CarStateUI* hud = nullptr;
    GameObject* turbo = nullptr;
    GameObject* boost = nullptr;
    DamageableObject* enginePart = nullptr;
};

TEST_F(Dashboard, DoesNothingUntilBound) {
    // The car is moving while no binding exists, so an empty text shows that the HUD does not look
    // for a car by itself.
    car->SetState(20, 0);
    frames(2);
    EXPECT_EQ(speedText(), "");
    EXPECT_FALSE(hud->IsInitialized());
}

TEST_F(Dashboard, SpeedRoundsHalfToEven) {
    ASSERT_TRUE(hud->Initialize(car));
    struct Case {
        float kmh;
        // The ties separate this rounding from rounding half up: 26.5 must show 26, while 27.5 and
        // 99.5 go up to the even 28 and 100. A case such as 27.5 alone would pass under both
        // rules.
        const char* shown;
    } cases[] = {{27.5f, "28"}, {26.5f, "26"}, {26.4f, "26"}, {0.4f, "0"}, {99.5f, "100"}};
    for (const Case& c : cases) {
        // SetState takes metres per second, so the value is divided by the same factor that the
        // car multiplies by when it reports its speed.
        car->SetState(c.kmh / C::KPHMult, 0);
        // The read-out rounds what the car reports; make sure the tie survives the units.
        if (c.kmh == 27.5f || c.kmh == 26.5f || c.kmh == 99.5f) {
            ASSERT_EQ(car->SpeedInHour(), c.kmh);
        }
        frames(1);
        EXPECT_EQ(speedText(), c.shown) << c.kmh << " km/h";
        EXPECT_EQ(hud->DisplayedSpeed(), std::stoi(c.shown));
    }
}

TEST_F(Dashboard, SpeedRefreshWaitsForItsInterval) {
    // The interval is set before binding. The first frame shows a speed at once, ten more frames
    // stay within the 0.25 s, and after twenty, 0.33 s, the new speed of 20 * 3.6 = 72 must
    // appear.
    hud->UpdateSpeedTime = 0.25f;
    ASSERT_TRUE(hud->Initialize(car));
    car->SetState(10, 0);
    frames(1);
    const std::string first = speedText();
    car->SetState(20, 0);
    frames(10);  // 0.17 s: not yet
    EXPECT_EQ(speedText(), first);
    frames(10);
    EXPECT_EQ(speedText(), "72");
}

TEST_F(Dashboard, GearShowsNeutralWhileShiftingAndRInReverse) {
    ASSERT_TRUE(hud->Initialize(car));
    car->SetCurrentGearDirect(3);
    frames(1);
    EXPECT_EQ(gearText(), "3");
    // The gear is still 3, so N comes from the running shift timer, which takes precedence. It has
    // to be cleared below before R can show.
    car->SetShiftTimer(0.2f);
    frames(1);
    EXPECT_EQ(gearText(), "N");
    car->SetShiftTimer(0);
    car->SetCurrentGearDirect(-1);
    frames(1);
    EXPECT_EQ(gearText(), "R");
    car->SetCurrentGearDirect(1);
    frames(1);
    EXPECT_EQ(gearText(), "1");
}

TEST_F(Dashboard, RpmStateThresholdsBelowTheCutOff) {
    struct Case {
        float rpm;
        RpmState state;
    } cases[] = {{0, RpmState::Low},       {5400, RpmState::Low},    {5500, RpmState::Low},
                 {5600, RpmState::Medium}, {6700, RpmState::Medium}, {6701, RpmState::High},
                 {6800, RpmState::High},   {9000, RpmState::High}};
    for (const Case& c : cases) EXPECT_EQ(CarStateUI::RpmStateFor(c.rpm, 7000), c.state) << c.rpm;

    ASSERT_TRUE(hud->Initialize(car));
    // The same rule reached through the bound car: 6800 is above 6700 for the cut-off given in
    // SetUp.
    car->SetEngineRPM(6800);
    frames(1);
    EXPECT_EQ(hud->CurrentRpmState(), RpmState::High);
}

TEST_F(Dashboard, ColourFadesToTheStateColourInATenthOfASecond) {
    ASSERT_TRUE(hud->Initialize(car));
    const Color start = hud->CurrentGearText->color;
    car->SetEngineRPM(6900);
    frames(3);  // 0.05 s of 0.1 s
    const Color mid = hud->ArrowImage->color;
    // Three frames cover half of the fade, so the green should be midway between its starting
    // value and the High colour. The tolerance allows for a frame of difference in when the fade
    // starts.
    EXPECT_NEAR(mid.g, start.g + (hud->HighRpmColor.g - start.g) * 0.5f, 0.05f);
    frames(4);
    EXPECT_EQ(hud->CurrentGearText->color, hud->HighRpmColor);
    EXPECT_EQ(hud->GearCircleImage->color, hud->HighRpmColor);
    EXPECT_EQ(hud->ArrowImage->color, hud->HighRpmColor);

    // Interrupted half way, the next fade starts from what the gear shows then.
    car->SetEngineRPM(1000);
    frames(3);
    const Color between = hud->CurrentGearText->color;
    EXPECT_GT(between.g, hud->HighRpmColor.g);
    EXPECT_LT(between.g, hud->LowRpmColor.g);
    car->SetEngineRPM(6000);
    frames(7);
    EXPECT_EQ(hud->CurrentGearText->color, hud->MediumRpmColor);
}

TEST_F(Dashboard, NeedleArcTurboAndBoostFollowTheCar) {
    ASSERT_TRUE(hud->Initialize(car));
    EXPECT_TRUE(turbo->activeSelf());
    EXPECT_TRUE(boost->activeSelf());
    car->SetEngineRPM(3500);
    frames(1);
    // Revs of 3500 out of 7000 are half the range: the angle is midway between 135 and -135, hence
    // 0, and the fill is 0.5 * 0.75 = 0.375.
    EXPECT_NEAR(zAngle(*hud->ArrowRotateTransform), 0, 0.05f);
    EXPECT_NEAR(hud->FillTachometrImage->fillAmount, 0.375f, 1e-4f);
    car->SetEngineRPM(12000);  // past MaxRPM: the needle stays at the end
    frames(1);
    EXPECT_NEAR(zAngle(*hud->ArrowRotateTransform), -135, 0.05f);
    EXPECT_NEAR(hud->FillTachometrImage->fillAmount, 0.75f, 1e-4f);
    EXPECT_NEAR(zAngle(*hud->TurboArrowTransform), 0, 0.05f);
    // The boost reserve starts full.
    EXPECT_NEAR(hud->BoostFillImage->fillAmount, 1, 1e-4f);
}

TEST_F(Dashboard, GaugesHiddenForACarWithoutTurboOrBoost) {
    // The flags and the engine part are changed before binding, because that is when the HUD
    // decides which gauges and icons to show.
    car->Engine.EnableTurbo = false;
    car->Engine.EnableBoost = false;
    car->EngineDamageableObject.reset();
    ASSERT_TRUE(hud->Initialize(car));
    EXPECT_FALSE(turbo->activeSelf());
    EXPECT_FALSE(boost->activeSelf());
    EXPECT_FALSE(hud->EngineImage->gameObject().activeSelf());
}

TEST_F(Dashboard, WheelIconsSitWhereTheWheelsAreSeenFromAbove) {
    ASSERT_TRUE(hud->Initialize(car));
    // Wheels at (±0.8, 0, ±1.35): R = 1.569, so with 20 the icons sit at (±10.2, ±17.2).
    ASSERT_EQ(hud->WheelImages().size(), 4u);
    // The rows follow the car's wheel order. The sideways position becomes x and the forward
    // position becomes y, so the front wheels are at the top. For the first wheel that is -0.8 /
    // 1.569 * 20 = -10.196 and 1.35 / 1.569 * 20 = 17.206.
    const Vec2 expected[4] = {
        {-10.196f, 17.206f}, {10.196f, 17.206f}, {-10.196f, -17.206f}, {10.196f, -17.206f}};
    for (size_t j = 0; j < 4; ++j) {
        UIImage* icon = hud->WheelImages()[j].get();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->gameObject().name(), "Wheel_" + std::to_string(j));
        EXPECT_TRUE(icon->gameObject().activeSelf());
        auto* rt = dynamic_cast<RectTransform*>(&icon->transform());
        ASSERT_NE(rt, nullptr);
        EXPECT_NEAR(rt->anchoredPosition().x, expected[j].x, 0.01f) << j;
        EXPECT_NEAR(rt->anchoredPosition().y, expected[j].y, 0.01f) << j;
    }
    // The template is only copied from and must not stay visible among the four icons.
    EXPECT_FALSE(hud->WheelImageRef->gameObject().activeSelf());
}

TEST_F(Dashboard, PartIconsTakeTheHealthColour) {
    ASSERT_TRUE(hud->Initialize(car));
    Wheel* wheel = car->Wheels[0].get();
    UIImage* icon = hud->WheelImages()[0].get();
    EXPECT_EQ(icon->color, hud->FullHPPartColor);
    // Damage adds up over the calls on a wheel with 100 points: 99 are left here, 1 after the next
    // hit of 98, and the last hit of 5 takes more than remains and must end in the dead colour.
    // Untouched parts have a colour of their own, so 99 points already show the high end of the
    // fading range.
    wheel->SetDamage(1);  // 99 %
    EXPECT_NEAR(icon->color.g, hud->HightHPPartColor.g, 0.01f);
    EXPECT_NEAR(icon->color.r, hud->HightHPPartColor.r, 0.01f);
    wheel->SetDamage(98);  // 1 %
    EXPECT_NEAR(icon->color.g, hud->LowHPPartColor.g, 0.01f);
    EXPECT_NEAR(icon->color.r, hud->LowHPPartColor.r, 0.01f);
    wheel->SetDamage(5);
    EXPECT_EQ(icon->color, hud->DeadPartColor);
    // The other wheels are untouched; the engine has its own icon.
    EXPECT_EQ(hud->WheelImages()[1]->color, hud->FullHPPartColor);
    enginePart->SetDamage(50);
    // The engine icon is compared with the HUD's own mix for half health, which ties the handler
    // to PartColor without repeating its formula.
    const Color half = hud->PartColor(0.5f);
    EXPECT_EQ(hud->EngineImage->color, half);
}

TEST_F(Dashboard, HandlersGoWithTheHud) {
    ASSERT_TRUE(hud->Initialize(car));
    Wheel* wheel = car->Wheels[2].get();
    EXPECT_EQ(wheel->OnChangeHealthAction.size(), 1u);
    EXPECT_EQ(enginePart->OnChangeHealthAction.size(), 1u);
    UIImage* icon = hud->WheelImages()[2].get();
    // The wheel and the engine outlive the HUD, so their handler lists would keep pointing at
    // destroyed icons unless the HUD unsubscribes as it goes. The frame below gives the
    // destruction time to complete.
    rig.world.destroy(&hud->gameObject());
    frames(1);
    EXPECT_EQ(wheel->OnChangeHealthAction.size(), 0u);
    EXPECT_EQ(enginePart->OnChangeHealthAction.size(), 0u);
    wheel->SetDamage(60);  // nothing of the HUD is called (it would touch a dead icon)
    enginePart->SetDamage(60);
    (void)icon;
}

TEST_F(Dashboard, BindingAgainReplacesTheIconsAndHandlers) {
    ASSERT_TRUE(hud->Initialize(car));
    ASSERT_TRUE(hud->Initialize(car));
    // Four wheels and one engine part make five. A second binding that kept the first one's
    // handlers would report ten, and two on the wheel checked below.
    EXPECT_EQ(hud->HandlerCount(), 5u);
    EXPECT_EQ(car->Wheels[0]->OnChangeHealthAction.size(), 1u);
    // The icons of the first binding need this frame to disappear before the images are counted.
    frames(1);
    std::vector<UIImage*> icons;
    // Inactive objects have to be included in the search, since the template is hidden and would
    // otherwise be missing from the total.
    hud->WheelImageRef->transform().parent()->gameObject().getComponentsInChildren<UIImage>(icons,
                                                                                            true);
    EXPECT_EQ(icons.size(), 1u + 4u + 1u);  // the template, four wheels, the engine
}

TEST_F(Dashboard, AVehicleThatIsNoCarShowsOnlyItsSpeed) {
    World& w = rig.world;
    w.beginBatch();
    GameObject* o = w.createObject("Cart", nullptr);
    o->transform().setPosition(Vec3(20, 1, 0));
    auto* rb = o->addComponent<RigidBody>();
    // Without gravity nothing adds to the velocity given below, so the speed is still 5 * 3.6 = 18
    // km/h after two frames.
    rb->setUseGravity(false);
    auto* cart = o->addComponent<VehicleController>();
    w.endBatch();
    rb->setVelocity(Vec3(0, 0, 5));  // 18 km/h
    ASSERT_TRUE(hud->Initialize(cart));
    EXPECT_EQ(hud->Car(), nullptr);
    EXPECT_FALSE(turbo->activeSelf());
    EXPECT_FALSE(boost->activeSelf());
    EXPECT_FALSE(hud->EngineImage->gameObject().activeSelf());
    EXPECT_TRUE(hud->WheelImages().empty());
    frames(2);
    EXPECT_EQ(speedText(), "18");
    EXPECT_EQ(gearText(), "");  // untouched
}

TEST_F(Dashboard, MilesShowTheUnitAndMilesPerHour) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("vandrel_dash_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("Settings.asset.json",
          R"({"type": "Settings", "fields": {"GameSettings": {"asset": "GameSettings"}}})");
    write("GameSettings.asset.json",
          R"({"type": "GameSettings", "fields": {"EnumMeasurementSystem": "Mile"}})");
    GameBalance::registerSettingsAssets();
    engine::Resources::setContentRoot(dir);
    // Settings that were loaded earlier stay cached, so both assets are dropped after the content
    // root changes. Otherwise the panel below could still see the old unit.
    engine::Resources::unload("Settings");
    engine::Resources::unload("GameSettings");

    // The unit is set when the HUD is created, from its authored label.
    GameObject* o = rig.world.createObject("MilesPanel");
    // The panel is inactive while its parts are attached. The unit label is written during the
    // HUD's set-up, so the text must already be assigned when the panel is activated.
    o->setActive(false);
    o->addComponent<RectTransform>();
    auto* miles = o->addComponent<CarStateUI>();
    GameObject* units = rig.world.createObject("Units", &o->transform());
    units->addComponent<RectTransform>();
    miles->MeasurementUnits.reset(units->addComponent<UIText>());
    GameObject* speed = rig.world.createObject("Speed", &o->transform());
    speed->addComponent<RectTransform>();
    miles->CurrentSpeedText.reset(speed->addComponent<UIText>());
    o->setActive(true);
    ASSERT_TRUE(miles->Initialize(car));
    car->SetState(10, 0);  // 22.37 mph
    frames(1);
    EXPECT_EQ(miles->MeasurementUnits->text, "mph");
    EXPECT_EQ(miles->CurrentSpeedText->text, "22");

    // Puts the shared state back: the cached mile settings must not reach later tests, and the
    // content root is reset before its folder is removed.
    engine::Resources::unload("Settings");
    engine::Resources::unload("GameSettings");
    engine::Resources::setContentRoot({});
    fs::remove_all(dir);
}

}  // namespace
