#pragma once
// Scene wiring for a button: a click calls the listed operations in order
// ("Select_Car" then "Next_Scene"). Sits on the button's object.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/ads/scene_event.h"

class MenuButton : public engine::Component {
public:
    SceneEvent onClick;

    void onFirstFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Subscription click_;
    bool subscribed_ = false;
};
