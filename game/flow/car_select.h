#pragma once
// The garage and car shop of the menu scene. The cars stand one at a time on
// a turntable that turns slowly by itself and follows a finger (or the
// mouse) dragged across the screen, zooming in a little while dragged. The
// player browses the cars, buys one with coins, picks the car to drive and
// goes on to the level list.
//
// Car 0 is always free. A car the player may drive offers the next control;
// any other offers its price and the buy control. A purchase the balance
// cannot pay is refused without a word; the price shows red while it is out
// of reach.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Reflector;
class Transform;
class UIImage;
class UIText;
}  // namespace engine

/// One car of the garage, in car-index order.
struct CarPrefab {
    ::engine::Ref<::engine::GameObject> vehicle;  ///< display model; inactive unless shown
    std::string title;                            ///< name shown above the stats
    int price = 0;                                ///< coins
    int speed = 0;                                ///< stat, 0..100
    int Break = 0;                                ///< stat, 0..100
    int engine = 0;                               ///< stat, 0..100
    int nitro = 0;                                ///< stat, 0..100

    void reflect(::engine::Reflector& r);
};

class Car_Select : public engine::Component {
public:
    static constexpr float kIdleTurnInput = 0.02f;  ///< drag units the idle turntable turns by
    static constexpr float kMaxDragPixels = 2.0f;   ///< px of finger travel a frame counts up to
    static constexpr float kTurnResponse = 3.0f;    ///< 1/s, how fast the turn rate follows
    static constexpr float kDragFov = 50.0f;        ///< degrees while dragging
    static constexpr float kIdleFov = 60.0f;        ///< degrees otherwise

    engine::Ref<engine::UIText> Total_Coin;     ///< coin balance
    engine::Ref<engine::GameObject> Buy_Panel;  ///< price and buy control
    engine::Ref<engine::GameObject> Next_btn;   ///< shown for a car the player may drive
    engine::Ref<engine::GameObject> Mainmenu;   ///< garage panel
    engine::Ref<engine::GameObject> Level_selection_panel;
    float cameraRotateSpeed = 5;                 ///< turntable gain
    engine::Ref<engine::Transform> vehicleRoot;  ///< pivot of the turntable
    engine::Ref<engine::UIText> vehicle_cost;    ///< price of the shown car
    std::vector<CarPrefab> Car_prefabs;
    int car_index = 0;  ///< the car shown
    float x = 0;        ///< degrees per frame the turntable turns
    engine::Ref<engine::UIImage> spec_speed, spec_break, spec_engine, spec_nitro;
    engine::Ref<engine::UIText> Car_name;                ///< the shown car's title; optional
    engine::Ref<engine::GameObject> Lock_icon;           ///< shown over a car not owned; optional
    engine::Color affordableColor{1, 0.85f, 0.2f, 1};    ///< price the balance covers
    engine::Color unaffordableColor{1, 0.35f, 0.3f, 1};  ///< price out of reach

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    void Next_Scene();
    void Back_menu();
    void Next_Vehicle();
    void Pre_Vehicle();
    void Select_Car();
    void Buy_Vehicle();
    void Free_coins();
    void Quit_Game();
    void more_games();
    void Privacy_policy();
    /// Fills the four stat bars from the shown car's stats.
    void ShowStats();

    /// The car the player may drive: car 0, or one flagged as bought.
    static bool Owned(int carIndex);

private:
    void step(int delta);
    void applyPanelRule();
    void showModel(int index, bool on);
    void refreshPrice();
    void turntable(float dt);
};
