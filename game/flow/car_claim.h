#pragma once
// The car-claim rule shared by the finish and the game-over screens: which
// car a player is offered after a level, and what claiming it stores.
//
//   walk the cars in index order, counting the owned ones;
//   once every one of n ≥ 2 cars counts as owned, every car but car 0 loses
//   its flag (the ownership reset), so the collection starts over;
//   offer the first car that is not owned, or car j at once when the player
//   drives the last car (a player driving the last car is offered car 0).

#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

struct CarClaim {
    struct Offer {
        int j = 0;                     ///< offered car; n when the walk ran out
        int Unlocked_car_counter = 0;  ///< owned cars counted by the walk
    };

    /// Runs the rule over n cars, reading and (for the reset) writing the store.
    static Offer Find(int n);

    /// Stands a copy of car `j`'s template (of `templates`) on `anchor`, in
    /// place of the copy a previous offer left in `shown`; `nameOut`, when
    /// given, gets the car's name. Nothing is shown past the list, for a
    /// missing template or anchor. Returns the copy.
    static engine::GameObject* Show(engine::World& world, int j,
                                    const std::vector<engine::Ref<engine::GameObject>>& templates,
                                    const engine::GameObject* anchor,
                                    engine::Ref<engine::GameObject>& shown,
                                    std::string* nameOut = nullptr);

    /// Claiming the offer: the offered car is driven and owned; when nothing
    /// was offered, the last car is. With no cars at all nothing is stored.
    static void Assign(int j, int n);
};
