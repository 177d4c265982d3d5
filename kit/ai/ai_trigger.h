#pragma once
// A trigger volume along a route that may switch an AI car's boost on while
// the car is inside it.

#include "engine/core/component.h"

namespace Torvek {

class AITrigger : public engine::Component {
public:
    float BoostProbability = 0;  ///< 0..1, chance that an entering AI car boosts

    bool Boost() const { return BoostProbability > 0; }

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
