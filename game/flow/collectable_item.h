#pragma once
// A pick-up that pays coins where it lies: whatever enters its volume
// starts the coin effect at its point on the screen, and it is gone.

#include "engine/core/component.h"

class CollectableItem : public engine::Component {
public:
    int _quantity = 1;  ///< coins to emit

    void onVolumeEntered(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;
};
