#pragma once
// Puts a level's computer cars on the road once the player's car is chosen.
// The game controller counts every car of the scene among the selectable
// ones and hides all of the first ten that it does not choose; a level with
// fewer than ten player cars would lose its opponents that way. So the
// opponents are authored inactive and listed here, and this switches them on
// in its first frame update, after every first-frame hook of the level has
// run (the game controller's among them).

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace app {

class StartGrid : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Opponents;  ///< authored inactive

    void onFrame() override;
    void reflect(engine::Reflector& r) override;
};

}  // namespace app
