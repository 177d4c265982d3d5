/*
 * Picks the car offered after a level, stands its copy on the anchor and stores the claim. Find
 * chooses the index j, which Show displays and Assign records as driven and owned. The state lives
 * in Prefs, and Find may clear ownership flags there, so it is not a plain query.
 */
#include "game/flow/car_claim.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/flow/progress_store.h"

using engine::Prefs;

namespace {
bool owned(int car) {
    return Prefs::GetInt(ProgressStore::PurchasedVehicleKey(car)) == 1;
}
}  // namespace

CarClaim::Offer CarClaim::Find(int n) {
    Offer o;
    while (o.j < n) {
        if (owned(o.j)) ++o.Unlocked_car_counter;
        // The walk stops at the first car not owned, so the count reaches n only at the last one.
        // With n = 3, all owned and car 0 driven, cars 1 and 2 lose their flags at j = 2, and car
        // 2 is offered.
        if (o.Unlocked_car_counter == n && n >= 2)
            for (int k = 1; k < n; ++k) Prefs::SetInt(ProgressStore::PurchasedVehicleKey(k), 0);
        // Read again: the reset may just have cleared it.
        if (!owned(o.j)) break;
        if (Prefs::GetInt(ProgressStore::CurrentCar) == n - 1) break;
        ++o.j;
    }
    return o;
}

void CarClaim::Assign(int j, int n) {
    // An empty claim list would store car −1: nothing to claim, nothing stored.
    if (n <= 0) return;
    const int car = j < n ? j : n - 1;
    Prefs::SetInt(ProgressStore::CurrentCar, car);
    Prefs::SetInt(ProgressStore::PurchasedVehicleKey(car), 1);
}

engine::GameObject* CarClaim::Show(engine::World& world, int j,
                                   const std::vector<engine::Ref<engine::GameObject>>& templates,
                                   const engine::GameObject* anchor,
                                   engine::Ref<engine::GameObject>& shown, std::string* nameOut) {
    if (j < 0 || j >= static_cast<int>(templates.size())) return nullptr;
    // A second pass offers the same car: one copy stands on the stand.
    if (engine::GameObject* old = shown.get()) world.destroy(old);
    shown.reset(nullptr);
    const engine::GameObject* templ = templates[static_cast<size_t>(j)].get();
    if (!templ || !anchor) return nullptr;
    engine::GameObject* copy =
        world.instantiate(*templ, anchor->transform().position(), anchor->transform().rotation());
    shown.reset(copy);
    if (nameOut) *nameOut = templ->name();
    return copy;
}
