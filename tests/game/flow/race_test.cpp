/*
 * Checks race ranking, the clock, the wrong-way warning and the countdown on a straight route, and
 * that a replaced player car can still finish. SetUp creates the route, the finish line, the
 * tracker and three cars. Tests set positions or velocities by hand, step frames so the tracker
 * can update, and report arrivals straight to the finish line. The start grid is added by the
 * tests that need it; in the others the race runs from the beginning.
 */
#include "game/flow/finish_line.h"
#include "game/flow/on_trigger_collision.h"
#include "game/flow/race_tracker.h"
#include "game/flow/start_grid.h"
#include "game/flow/start_hold.h"

#include "flow_fixture.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "kit/ai/ai_path.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/scripted_car_control.h"

namespace flowtest {
namespace {

// A car placed and moved by the test; it skips the car's own physics.
class PlacedCar : public Torvek::CarController {
public:
    void onPhysicsStep() override {}
};

class Race : public FlowWorld {
protected:
    void SetUp() override {
        // Has to come first: it registers the components and sets the scene list that startIn
        // loads from.
        FlowWorld::SetUp();
        startIn(1);
        // A straight route 300 m up +z.
        w.beginBatch();
        GameObject* route = w.createObject("Route");
        auto* path = route->addComponent<Torvek::AIPath>();
        path->LoopedPath = false;
        // Seven waypoints 50 m apart, at z = 0, 50 and so on up to 300, so a car's z is also its
        // distance along the route.
        for (int k = 0; k <= 6; ++k) {
            GameObject* wp = w.createObject("WP" + std::to_string(k), &route->transform());
            wp->transform().setPosition({0, 0, 50.0f * k});
            path->Waypoints.emplace_back(&wp->transform(), 4.0f, 4.0f, 30.0f);
        }
        w.endBatch();
        GameObject* line = w.createObject("FinishLine");
        finish = line->addComponent<FinishLine>();
        GameObject* hud = w.createObject("HUD");
        hud->addComponent<RectTransform>();
        tracker = hud->addComponent<RaceTracker>();
        tracker->Route = route;
        tracker->Finish = finish;
        tracker->CarListRefresh = 0.0f;
        tracker->PositionText = label("Position");
        tracker->TimeText = label("Time");
        tracker->WrongWay = panel("WrongWay");
        // Starting at z = 80, 50 and 20 puts the player second of three, with one rival to
        // overtake and one behind.
        player = car("Car_0", 50, true);
        rivalAhead = car("Rival_1", 80, false);
        rivalBehind = car("Rival_2", 20, false);
        frame();
    }
    UIText* label(const char* name) {
        GameObject* o = w.createObject(name);
        o->addComponent<RectTransform>();
        return o->addComponent<UIText>();
    }
    PlacedCar* car(const char* name, float z, bool isPlayer) {
        GameObject* o = w.createObject(name);
        if (isPlayer) o->setTag("Player");
        o->transform().setPosition({1, 0, z});
        auto* body = o->addComponent<RigidBody>();
        // There is no ground in this world; without this the cars would fall away from the route.
        body->setUseGravity(false);
        o->addComponent<BoxCollider>();
        return o->addComponent<PlacedCar>();
    }
    void place(PlacedCar* c, float z) { c->transform().setPosition({1, 0, z}); }
    // Reports a finish without moving the car, so arrival order can differ from the order along
    // the route.
    void arrive(PlacedCar* c) {
        finish->onVolumeEntered(*c->gameObject().getComponent<BoxCollider>());
    }

    FinishLine* finish = nullptr;
    RaceTracker* tracker = nullptr;
    PlacedCar *player = nullptr, *rivalAhead = nullptr, *rivalBehind = nullptr;
};

TEST_F(Race, PositionCountsTheCarsAheadOnTheRoute) {
    frame();
    EXPECT_EQ(tracker->CarCount(), 3);
    EXPECT_EQ(tracker->PlayerPosition(), 2);
    EXPECT_EQ(tracker->PositionText->text, "2/3");
    EXPECT_NEAR(tracker->Progress(player), 50.0f, 2.0f);
    // Overtaking: the player moves past the leader bit by bit.
    for (float z = 50; z <= 100; z += 5) {
        place(player, z);
        frame();
    }
    EXPECT_EQ(tracker->PlayerPosition(), 1);
    EXPECT_EQ(tracker->PositionText->text, "1/3");
}

// If these two counted, the van at 150 would push the player to third and the field would be five,
// showing 3/5 instead of 2/3.
TEST_F(Race, TrafficOnTheRoadIsNotInTheRace) {
    PlacedCar* van = car("Traffic_0", 150, false);
    van->gameObject().setTag(RaceTracker::kNotRacingTag);
    PlacedCar* cop = car("Police", 10, false);
    cop->gameObject().setTag(RaceTracker::kNotRacingTag);
    frame();
    frame();
    EXPECT_EQ(tracker->CarCount(), 3);
    EXPECT_EQ(tracker->PositionText->text, "2/3");
}

TEST_F(Race, FinishersRankByArrivalAndTheResultStays) {
    arrive(rivalAhead);
    // Brings the player to z = 150, well beyond the finished rival's 80. Arrival must outrank
    // distance, so the place stays 2.
    for (float z = 50; z <= 150; z += 5) {
        place(player, z);
        frame();
    }
    EXPECT_EQ(tracker->PlayerPosition(), 2) << "the rival got there first";
    run(1.0);
    arrive(player);
    frame();
    const double time = tracker->PlayerTime();
    EXPECT_EQ(tracker->PlayerPosition(), 2);
    arrive(rivalBehind);
    run(2.0);
    EXPECT_EQ(tracker->PlayerPosition(), 2);
    // Exact equality is intended: a stopped clock returns the same stored value, with no rounding
    // to allow for.
    EXPECT_EQ(tracker->PlayerTime(), time) << "the clock stopped at the line";
    // Just the first eight characters are compared; the rest of the text is left open.
    EXPECT_EQ(tracker->ResultText().substr(0, 8), "2nd of 3");
}

TEST_F(Race, DrivingBackAlongTheRouteWarnsAfterASecond) {
    player->RB()->setVelocity({0, 0, -6});
    // No warning after 0.5 s at 6 m/s backwards, but one by 1.3 s. Driving forwards clears it
    // within one frame, without a delay of its own.
    run(0.5);
    EXPECT_FALSE(tracker->WrongWayShown());
    run(0.8);
    EXPECT_TRUE(tracker->WrongWayShown());
    EXPECT_TRUE(tracker->WrongWay->activeSelf());
    player->RB()->setVelocity({0, 0, 6});
    frame();
    EXPECT_FALSE(tracker->WrongWayShown());
    // Sliding back slowly (a spin, a reverse out of the gravel) is not wrong way.
    player->RB()->setVelocity({0, 0, -1});
    run(2.0);
    EXPECT_FALSE(tracker->WrongWayShown());
}

TEST_F(Race, TimesReadAsMinutesSecondsAndHundredths) {
    // Seconds are padded to two digits and minutes are not. 3599.99 must not round up to a full
    // hour, and a negative time reads as zero.
    const std::pair<double, const char*> cases[] = {{0.0, "0:00.00"},
                                                    {9.5, "0:09.50"},
                                                    {61.25, "1:01.25"},
                                                    {3599.99, "59:59.99"},
                                                    {-3, "0:00.00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RaceTracker::FormatTime(seconds), text) << seconds;
}

// While the grid holds, each car carries a substitute control that gives no throttle, keeps the
// handbrake on and passes the driver's steering through. At go the original control object is put
// back.
TEST_F(Race, TheGridHoldsEveryCarUntilGoAndCountsDown) {
    GameObject* o = w.createObject("StartGrid");
    auto* grid = o->addComponent<StartGrid>();
    grid->CountdownSeconds = 3.0f;
    grid->CountdownText = label("Countdown");
    Torvek::ScriptedCarControl driver;
    driver.AccelerationValue = 1.0f;
    driver.HorizontalValue = -0.5f;
    player->SetCarControl(&driver);
    rivalAhead->SetCarControl(&driver);
    tracker->Grid = grid;
    std::vector<std::string> shown;
    // Records a text when it differs from the last one, so 300 frames shrink to the sequence of
    // changes. A hidden label counts as empty, which makes the vanishing of GO! the final entry.
    auto note = [&] {
        const std::string t =
            grid->CountdownText->gameObject().activeSelf() ? grid->CountdownText->text : "";
        if (shown.empty() || shown.back() != t) shown.push_back(t);
    };
    for (int i = 0; i < 60 * 5; ++i) {
        frame();
        note();
        if (!grid->Racing()) {
            ASSERT_NE(player->CarControl(), &driver);
            EXPECT_EQ(player->CarControl()->Acceleration(), 0.0f);
            EXPECT_TRUE(player->CarControl()->HandBrake());
            EXPECT_EQ(player->CarControl()->Horizontal(), -0.5f) << "the wheels can be set";
            EXPECT_EQ(tracker->PlayerTime(), 0.0);
        }
    }
    EXPECT_TRUE(grid->Racing());
    EXPECT_NEAR(grid->GoTime(), 3.0, 0.05);
    EXPECT_EQ(player->CarControl(), &driver) << "handed back at go";
    EXPECT_EQ(rivalAhead->CarControl(), &driver);
    // The clock starts at go: five seconds run minus three of countdown leaves two.
    EXPECT_NEAR(tracker->PlayerTime(), 2.0, 0.05);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
}

TEST_F(Race, AControlBoundDuringTheCountdownIsHeldToo) {
    auto* grid = w.createObject("StartGrid")->addComponent<StartGrid>();
    grid->CountdownSeconds = 1.0f;
    // Lets the hold begin before the control is bound, so the grid has to notice a change made
    // after its first pass. The later 1.0 s brings the total past the one-second countdown, when
    // the control comes back.
    run(0.3);
    Torvek::ScriptedCarControl late;
    late.AccelerationValue = 1.0f;
    rivalBehind->SetCarControl(&late);
    frame();
    EXPECT_NE(rivalBehind->CarControl(), &late);
    EXPECT_EQ(rivalBehind->CarControl()->Acceleration(), 0.0f);
    run(1.0);
    EXPECT_EQ(rivalBehind->CarControl(), &late);
}

// The fresh car has no Player tag, so the gate has to recognise it as the game controller's player
// car. The rival crosses first to show that being untagged is not enough.
TEST_F(Race, ACarPutBackOnItsWheelsStillFinishes) {
    // A reset copy of the car comes from its template, without the tag.
    PlacedCar* fresh = car("Car_0", 60, false);
    auto* game = w.createObject("GameController")->addComponent<Torvek::GameController>();
    game->AllCars.emplace_back(fresh);
    GameObject* gate = w.createObject("FinishGate");
    gate->addComponent<BoxCollider>()->setTrigger(true);
    // Hides the fixture's FinishLine member of the same name for the rest of this test.
    auto* finish = gate->addComponent<On_trigger_collision>();
    // Gives the controller a frame to take up its car list; the ASSERT below stops the test if it
    // has not.
    frame();
    ASSERT_EQ(game->PlayerCar1(), fresh);
    finish->onVolumeEntered(*rivalAhead->gameObject().getComponent<BoxCollider>());
    EXPECT_FALSE(finish->Finished());
    finish->onVolumeEntered(*fresh->gameObject().getComponent<BoxCollider>());
    EXPECT_TRUE(finish->Finished());
}

}  // namespace
}  // namespace flowtest
