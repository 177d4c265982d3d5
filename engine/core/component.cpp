/*
 * Passes a component's requests on to its world, adding the component itself as owner, so no list
 * of routines or scheduled calls is kept here. Without a world, stopping and scheduling do
 * nothing, and queries fall back to a default.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
float Component::fixedDeltaTime() const {
    const World* w = world();
    return w ? w->time().fixedDeltaTime : Time::kFixedDeltaTime;
}

const std::string& Component::name() const {
    return gameObject_->name();
}

// Setting the value it already has returns early, so the world hears of real changes alone. The
// flag is written first, so the world already sees the new state when it is told.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World* w = world();
    if (!w) return;
    w->noteLivenessChange();
    if (enabled) w->componentEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyPending_ && gameObject_ && gameObject_->activeInHierarchy() &&
           !gameObject_->destroyed();
}

// The component's own enabled flag is not tested: a disabled component on an active object can
// still start a routine. A refused start returns a default id.
RoutineId Component::startRoutine(Routine routine) {
    World* w = world();
    if (!w || destroyPending_ || !gameObject_->activeInHierarchy()) {
        // Same as the usual engines: an inactive object cannot start routines.
        Log::error("Routine not started: {0} is inactive", name());
        return {};
    }
    return w->scheduler().start(std::move(routine), this);
}

void Component::stopRoutine(RoutineId id) {
    if (World* w = world()) w->scheduler().stop(id);
}

void Component::stopAllRoutines() {
    if (World* w = world()) w->scheduler().stopOwnedBy(this);
}

void Component::invoke(std::string_view method, float delay) {
    if (World* w = world()) w->invoke(*this, method, delay, 0.0f, false);
}

void Component::invokeRepeating(std::string_view method, float delay, float rate) {
    if (World* w = world()) w->invoke(*this, method, delay, rate, true);
}

void Component::cancelInvoke() {
    if (World* w = world()) w->cancelInvoke(*this, {});
}

void Component::cancelInvoke(std::string_view method) {
    if (World* w = world()) w->cancelInvoke(*this, method);
}

bool Component::isInvoking(std::string_view method) const {
    World* w = world();
    return w && w->isInvoking(*this, method);
}

}  // namespace engine
