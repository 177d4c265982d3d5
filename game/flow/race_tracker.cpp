/*
 * Ranks the cars along a sampled route and keeps the player's position, time and wrong-way warning
 * current. onFirstFrame turns the path into two parallel lists, samples_ and directions_, which
 * the later steps index together. Each frame then runs in a fixed order: refresh the car list when
 * due, advance every tracked car, rank the player, check for the finish, update the warning and
 * write the texts. Ranking relies on the progress just computed, and playerDone_ freezes position,
 * time and car list for the result text.
 */
#include "game/flow/race_tracker.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_text.h"
#include "game/flow/finish_line.h"
#include "game/flow/start_grid.h"
#include "kit/ai/ai_path.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {
// At the default spacing of 2 m this reaches 50 m either way.
constexpr int kSearchWindow = 25;  ///< samples either side of the last one
constexpr int kMaxCars = 32;
constexpr float kMinSpacing = 0.25f;  ///< m
const char* ordinalSuffix(int n) {
    // 11, 12 and 13 take "th" in every hundred, so 112 gives "th" although it ends in 2, while 21
    // goes on to the switch and gives "st".
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    switch (n % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}
}  // namespace

void RaceTracker::reflect(engine::Reflector& r) {
    r("Route", Route)("Finish", Finish)("Grid", Grid)("PositionText", PositionText);
    r("TimeText", TimeText)("WrongWay", WrongWay)("SampleSpacing", SampleSpacing);
    r("WrongWaySpeed", WrongWaySpeed)("WrongWaySeconds", WrongWaySeconds);
    r("CarListRefresh", CarListRefresh)("Panel", Panel);
}

std::string RaceTracker::FormatTime(double seconds) {
    // Rounded to whole hundredths before it is split, so a carry reaches the minutes: 59.996 s
    // becomes 6000 and prints 1:00.00, not 0:60.00. Negative times print as zero, and minutes run
    // on past 59.
    const long cs = std::lround(std::max(0.0, seconds) * 100.0);
    return fmt::format("{0}:{1:02d}.{2:02d}", cs / 6000, (cs / 100) % 60, cs % 100);
}

std::string RaceTracker::ResultText() const {
    // Position 0 means no player car was ranked, so the time stands alone.
    if (position_ <= 0) return FormatTime(time_);
    return fmt::format("{0}{1} of {2}  \xc2\xb7  {3}", position_, ordinalSuffix(position_),
                       CarCount(), FormatTime(time_));
}

float RaceTracker::Progress(const Torvek::CarController* car) const {
    for (const Tracked& t : cars_)
        if (t.car.get() == car) return t.progress;
    return -1.0f;
}

void RaceTracker::onFirstFrame() {
    // Reserves the limit that RefreshCars keeps to, so the list does not reallocate during the
    // race.
    cars_.reserve(kMaxCars);
    Torvek::AIPath* path = Route ? Route->getComponent<Torvek::AIPath>() : nullptr;
    // Without a usable path samples_ stays empty: Advance then does nothing, progress stays 0 and
    // only arrivals separate the cars.
    if (!path || path->Length() <= 0) return;
    // The lower bound keeps a zero or negative authored spacing out of the division below. Advance
    // applies the same bound, and the two must agree for an index to convert back to metres.
    const float step = std::max(SampleSpacing, kMinSpacing);
    // The extra one is the sample at 0 m: a 101 m route at 2 m gives 51 samples, the last at 100
    // m.
    const int n = static_cast<int>(path->Length() / step) + 1;
    samples_.reserve(static_cast<size_t>(n));
    directions_.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const auto p = path->GetRoutePoint(static_cast<float>(k) * step);
        samples_.push_back(p.Position);
        directions_.push_back(p.Direction);
    }
    if (WrongWay) WrongWay->setActive(false);
}

// Can return null, also when the tagged object carries no CarController, so callers have to check.
Torvek::CarController* RaceTracker::PlayerCar() const {
    if (const Torvek::GameController* game = Torvek::GameController::Instance())
        if (Torvek::CarController* car = game->PlayerCar1()) return car;
    // A level without the game controller: the car tagged as the player's.
    if (engine::GameObject* tagged = world()->findWithTag("Player"))
        return tagged->getComponent<Torvek::CarController>();
    return nullptr;
}

void RaceTracker::RefreshCars() {
    // Every car of the scene that drives: the player's and the computer
    // drivers'. Hidden player-car slots are inactive and so not counted;
    // the player's own car stays on the list once it is there.
    const Torvek::CarController* player = PlayerCar();
    for (engine::GameObject* o : world()->objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* car = o->getComponent<Torvek::CarController>();
        // Traffic and patrol cars share the road but are not in the race.
        if (!car || o->tag() == kNotRacingTag) continue;
        // Known cars keep their entry, and with it the sample their next search starts from; a
        // second entry would also count the car twice in the standings.
        const bool known = std::any_of(cars_.begin(), cars_.end(),
                                       [car](const Tracked& t) { return t.car.get() == car; });
        if (!known && cars_.size() < kMaxCars)
            cars_.push_back({engine::Ref<Torvek::CarController>(car)});
    }
    // Gone cars leave, except the player's, hidden at the finish.
    std::erase_if(cars_, [player](const Tracked& t) {
        const Torvek::CarController* c = t.car.get();
        return !c || (c != player && !c->gameObject().activeInHierarchy());
    });
}

void RaceTracker::Advance(Tracked& t) {
    const Torvek::CarController* car = t.car.get();
    if (!car || samples_.empty()) return;
    const engine::Vec3 p = car->transform().position();
    const int n = static_cast<int>(samples_.size());
    // The first search covers the whole route, later ones only the window, so a car does not jump
    // to another stretch that passes close by. The sample thus moves at most 25 places a frame,
    // and the window stops at the route's ends instead of wrapping round.
    const int lo = t.sample < 0 ? 0 : std::max(0, t.sample - kSearchWindow);
    const int hi = t.sample < 0 ? n - 1 : std::min(n - 1, t.sample + kSearchWindow);
    int best = lo;
    float bestD = 1e30f;
    for (int k = lo; k <= hi; ++k) {
        const engine::Vec3 d = samples_[static_cast<size_t>(k)] - p;
        // Height is left out, so a car above or below the route line is matched by its ground
        // position alone.
        const float d2 = d.x * d.x + d.z * d.z;
        if (d2 < bestD) {
            bestD = d2;
            best = k;
        }
    }
    t.sample = best;
    const engine::Vec3 along = p - samples_[static_cast<size_t>(best)];
    const engine::Vec3 dir = directions_[static_cast<size_t>(best)];
    const float step = std::max(SampleSpacing, kMinSpacing);
    // Adds the offset along the route to the sample's distance, so progress changes smoothly
    // between samples. With sample 10, a 2 m step and an offset of 0.7 the result is 20.7; an
    // offset of 5 is cut to 2 and gives 22.
    t.progress = static_cast<float>(best) * step +
                 std::clamp(along.x * dir.x + along.z * dir.z, -step, step);
}

// Starts at 1 and adds one for each car ahead. For a player still racing at 100 m, one arrived car
// and one at 120 m count while one at 80 m does not, which makes third. Equal progress adds
// nothing. Once the player has arrived, only earlier arrivals count.
int RaceTracker::RankOf(const Tracked& player) const {
    const FinishLine* finish = Finish.get();
    const Torvek::CarController* me = player.car.get();
    const int myArrival = finish ? finish->ArrivalIndex(me) : -1;
    int rank = 1;
    for (const Tracked& t : cars_) {
        const Torvek::CarController* other = t.car.get();
        if (!other || other == me) continue;
        const int arrival = finish ? finish->ArrivalIndex(other) : -1;
        if (myArrival >= 0)
            rank += arrival >= 0 && arrival < myArrival ? 1 : 0;
        else
            rank += arrival >= 0 || t.progress > player.progress ? 1 : 0;
    }
    return rank;
}

void RaceTracker::onFrame() {
    engine::World& w = *world();
    const float dt = w.time().deltaTime;
    // Starts at a huge value, so the first frame already fills the list.
    sinceRefresh_ += dt;
    if (!playerDone_ && sinceRefresh_ >= CarListRefresh) {
        sinceRefresh_ = 0;
        RefreshCars();
    }
    const Torvek::CarController* player = PlayerCar();
    const StartGrid* grid = Grid.get();
    for (Tracked& t : cars_) Advance(t);

    if (!playerDone_) {
        const Tracked* me = nullptr;
        // The pointer into cars_ is good for this frame because the list does not change again
        // after the refresh above.
        for (const Tracked& t : cars_)
            if (t.car.get() == player) me = &t;
        position_ = me ? RankOf(*me) : 0;
        time_ = grid ? grid->RaceTime() : w.time().time;
        const FinishLine* finish = Finish.get();
        // Tested after the ranking, so the position frozen here already takes the player's arrival
        // into account.
        if (finish && player && finish->Reached(player)) {
            playerDone_ = true;
            const double go = grid && grid->Racing() ? grid->GoTime() : 0.0;
            // Replaces the running time with the exact crossing: an arrival at 75.4 with the start
            // at 12.0 gives 63.4 s. Without a grid that is racing, nothing is subtracted.
            time_ = finish->ArrivalTime(player) - go;
        }
        // Wrong way: moving back along the route, not just sliding a little.
        bool wrong = false;
        if (me && !playerDone_ && me->sample >= 0 && player->RB()) {
            const engine::Vec3 v = player->RB()->velocity();
            const engine::Vec3 dir = directions_[static_cast<size_t>(me->sample)];
            // Speed along the route, negative when heading back: with the limit at 2, reversing at
            // 5 m/s gives -5 and counts, while sliding straight across gives 0 and does not.
            wrong = v.x * dir.x + v.z * dir.z < -WrongWaySpeed;
        }
        // A single frame that is not wrong clears the sum, so the warning needs an unbroken
        // stretch.
        wrongFor_ = wrong ? wrongFor_ + dt : 0.0f;
    } else {
        wrongFor_ = 0.0f;
    }
    // The race is over for the player once the car has finished or is gone
    // (a hazard): the panel gives way to the screens that follow.
    if (engine::GameObject* panel = Panel.get())
        if (panel->activeSelf() &&
            (playerDone_ || (player && !player->gameObject().activeInHierarchy())))
            panel->setActive(false);
    const bool show = wrongFor_ >= WrongWaySeconds;
    // Acts only on a change, so the log gets one line per warning instead of one per frame.
    if (show != wrongWayShown_) {
        wrongWayShown_ = show;
        if (show) engine::Log::info("[RaceTracker] Wrong way");
        if (WrongWay) WrongWay->setActive(show);
    }
    ShowTexts();
}

void RaceTracker::ShowTexts() {
    // Text is rebuilt only when a shown number changes; the stored values start at -1, which
    // forces the first write.
    if (engine::UIText* label = PositionText.get();
        label && (position_ != shownPosition_ || CarCount() != shownCount_)) {
        shownPosition_ = position_;
        shownCount_ = CarCount();
        label->setText(position_ > 0 ? fmt::format("{0}/{1}", position_, CarCount()) : "");
    }
    // Rounded exactly as in FormatTime, so an unchanged value means an unchanged string.
    const long cs = std::lround(std::max(0.0, time_) * 100.0);
    if (engine::UIText* label = TimeText.get(); label && cs != shownCentiseconds_) {
        shownCentiseconds_ = cs;
        label->setText(FormatTime(time_));
    }
}
