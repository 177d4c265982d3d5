#pragma once
// Starts a level's race. The game controller counts every car of the scene
// among the selectable ones and hides all of the first ten that it does not
// choose; a level with fewer than ten player cars would lose its opponents
// that way. So the opponents are authored inactive and listed here, and this
// switches them on in its first frame update, after every first-frame hook
// of the level has run (the game controller's among them).
//
// Then the count-down: "3", "2", "1" a second each, then "GO!". Until go
// every car on the grid, the player's and the computer drivers', is held
// (StartHold); a restart reloads the scene and so counts down again.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

class StartGrid : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Opponents;  ///< authored inactive
    float CountdownSeconds = 3.0f;  ///< s from the level's start to go; 0 starts at once
    float GoShownSeconds = 1.0f;    ///< s "GO!" stays up
    engine::Ref<engine::UIText> CountdownText;  ///< optional

    /// s of game time of go; −1 before it.
    double GoTime() const { return goTime_; }
    bool Racing() const { return goTime_ >= 0; }
    /// s since go; 0 before it.
    double RaceTime() const;

    void onFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

private:
    void HoldAll();
    void ReleaseAll();
    void ShowCount(double t);

    bool opponentsOut_ = false;
    bool released_ = false;
    double startTime_ = -1;
    double goTime_ = -1;
    int shown_ = -2;  ///< the number on the label; 0 "GO!", −1 hidden
};
