#pragma once
// Traffic that drives straight ahead for ever: each frame the object moves
// along its own forward axis, at 15, 8 or 2 m/s by class.

#include "engine/core/component.h"

class StraightMover : public engine::Component {
public:
    void onFrame() override;

protected:
    explicit StraightMover(float speed) : speed_(speed) {}

private:
    float speed_;  ///< m/s
};

class Move_Car : public StraightMover {
public:
    Move_Car() : StraightMover(15.0f) {}
    void onFrame() override { StraightMover::onFrame(); }
};

class Move_Car1 : public StraightMover {
public:
    Move_Car1() : StraightMover(8.0f) {}
    void onFrame() override { StraightMover::onFrame(); }
};

class Move_Car2 : public StraightMover {
public:
    Move_Car2() : StraightMover(2.0f) {}
    void onFrame() override { StraightMover::onFrame(); }
};
