#pragma once
// Scene wiring for a level slot: a click chooses the slot's level.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class level_selection;

class LevelButton : public engine::Component {
public:
    engine::Ref<level_selection> Level_selection;
    int Level_index = 1;  ///< scene index of the level (1..10)

    void onFirstFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Subscription click_;
    bool subscribed_ = false;
};
