/*
 * Finds the world's FlowRequests, adding one on first use.
 */
#include "game/flow/flow_requests.h"

#include "engine/core/world.h"

FlowRequests& FlowRequests::of(engine::World& world) {
    if (FlowRequests* r = world.system<FlowRequests>()) return *r;
    return world.addSystem<FlowRequests>();
}
