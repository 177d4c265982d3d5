#include "common/start_grid.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace app {

void StartGrid::onFrame() {
    for (const auto& o : Opponents)
        if (engine::GameObject* car = o.get()) car->setActive(true);
    // Once is all: the opponents then drive on their own.
    setEnabled(false);
}

void StartGrid::reflect(engine::Reflector& r) {
    r("Opponents", Opponents);
}

}  // namespace app
