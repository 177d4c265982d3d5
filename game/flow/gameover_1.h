#pragma once
// A hazard: a rock fall, a drop off the road. The player's car touching it
// asks the level's game-over screen (gameover_script) to open.

#include "engine/core/component.h"

class gameover_1 : public engine::Component {
public:
    void onContactBegan(const engine::Collision& collision) override;
    /// A hazard built as a volume (a drop, a zone) reacts the same way.
    void onVolumeEntered(engine::Collider& other) override;

private:
    void Touched(const engine::GameObject* other);
};
