/*
 * Stops game time and shows the panel while the platform reports no network. setFrozen sets the
 * flag, the time scale, the panel and the next check time together, so these stay in step. onFrame
 * turns an elapsed wait into the same request that outside code can make through
 * Check_internet_var.
 */
#include "game/flow/check_internet.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/platform/network_reachability.h"
#include "engine/platform/platform_services.h"

bool Check_Internet::reachable() const {
    return engine::PlatformServices::of(*world()).network().reachable();
}

void Check_Internet::onCreated() {
    freezeIfOffline();
}

void Check_Internet::onFirstFrame() {
    freezeIfOffline();
}

void Check_Internet::freezeIfOffline() {
    if (!reachable()) setFrozen(true);
}

void Check_Internet::onFrame() {
    // Real time is needed here: game time stands still at time scale 0, so a wait measured in it
    // would not end.
    const double now = world()->time().realtimeSinceStartup;
    if (frozen_ && now >= nextCheck_) Check_internet_var = 1;
    if (Check_internet_var == 1) {
        recheck();
        Check_internet_var = 0;
    }
}

void Check_Internet::recheck() {
    setFrozen(!reachable());
}

void Check_Internet::Try_Again() {
    recheck();
    // The scene reloads even if recheck found no network.
    world()->scenes().load(world()->scenes().activeIndex());
}

void Check_Internet::setFrozen(bool frozen) {
    frozen_ = frozen;
    world()->setTimeScale(frozen ? 0.0f : 1.0f);
    if (auto* p = Internet_connection_Panel.get()) p->setActive(frozen);
    nextCheck_ = world()->time().realtimeSinceStartup + kRecheckSeconds;
}

void Check_Internet::reflect(engine::Reflector& r) {
    r("Internet_connection_Panel", Internet_connection_Panel);
    r("Check_internet_var", Check_internet_var);
}
