#pragma once
// The race as the player sees it while driving: position among the cars
// ("2/4"), time since go, and a warning when the player drives back along
// the route. Progress is the distance along the level's route of each car's
// nearest route sample, searched near its last one each frame. Cars that
// have crossed the finish rank by arrival, ahead of those still racing.
// Once the player has finished, position and time stay as they were then.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class UIText;
}  // namespace engine
namespace Torvek {
class CarController;
}
class FinishLine;
class StartGrid;

class RaceTracker : public engine::Component {
public:
    /// Cars with this tag (traffic, a patrol car) are left out of the standings.
    static constexpr const char* kNotRacingTag = "Traffic";
    engine::Ref<engine::GameObject> Route;  ///< carries the AIPath the cars race along
    engine::Ref<FinishLine> Finish;
    engine::Ref<StartGrid> Grid;
    engine::Ref<engine::UIText> PositionText;  ///< "2/4"
    engine::Ref<engine::UIText> TimeText;      ///< "0:42.15"
    engine::Ref<engine::GameObject> WrongWay;  ///< shown while driving the wrong way
    engine::Ref<engine::GameObject> Panel;     ///< position and time; hidden once the race is over
    float SampleSpacing = 2.0f;                ///< m between route samples
    float WrongWaySpeed = 2.0f;    ///< m/s backwards along the route that counts as wrong
    float WrongWaySeconds = 1.0f;  ///< s of it before the warning shows
    float CarListRefresh = 1.0f;   ///< s between looks for cars that joined or left

    int PlayerPosition() const { return position_; }  ///< 1 = leading; 0 without a player
    int CarCount() const { return static_cast<int>(cars_.size()); }
    double PlayerTime() const { return time_; }  ///< s since go, frozen at the finish
    bool WrongWayShown() const { return wrongWayShown_; }
    /// m along the route of the car; −1 for a car not tracked.
    float Progress(const Torvek::CarController* car) const;
    /// "1st of 4 · 0:48.22", for the victory panel.
    std::string ResultText() const;

    static std::string FormatTime(double seconds);
    /// The game controller's player car, or else the car tagged "Player".
    Torvek::CarController* PlayerCar() const;

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    struct Tracked {
        engine::Ref<Torvek::CarController> car;
        int sample = -1;     ///< nearest route sample, −1 before the first search
        float progress = 0;  ///< m
    };
    void RefreshCars();
    void Advance(Tracked& t);
    int RankOf(const Tracked& player) const;
    void ShowTexts();

    std::vector<engine::Vec3> samples_;     ///< route positions every SampleSpacing m
    std::vector<engine::Vec3> directions_;  ///< route directions there
    std::vector<Tracked> cars_;
    double sinceRefresh_ = 1e9;
    int position_ = 0;
    double time_ = 0;
    float wrongFor_ = 0;
    bool wrongWayShown_ = false;
    bool playerDone_ = false;
    int shownPosition_ = -1, shownCount_ = -1;
    long shownCentiseconds_ = -1;
};
