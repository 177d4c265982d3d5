#pragma once
// Freezes the game behind the no-connection panel while the device has no
// network. The scene checks at creation and before its first frame; a
// re-check can be requested with `Check_internet_var`, and while frozen the
// guard asks the platform's report once a second of real time, so the game
// goes on by itself when the network comes back. Try again re-checks at once
// and reloads the scene.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class Check_Internet : public engine::Component {
public:
    static constexpr double kRecheckSeconds = 1.0;  ///< s of real time between checks while frozen

    engine::Ref<engine::GameObject> Internet_connection_Panel;
    int Check_internet_var = 0;  ///< 1 = a re-check is requested

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    void Try_Again();

    bool frozen() const { return frozen_; }

private:
    bool reachable() const;
    void freezeIfOffline();
    void recheck();
    void setFrozen(bool frozen);

    bool frozen_ = false;
    double nextCheck_ = 0;  ///< s, real time of the next check while frozen
};
