#pragma once
// The coin counter: shows the balance "Total_Coin" and credits the coins
// that land on it. It reads the store every frame, so a balance changed
// elsewhere (a purchase) shows within a frame.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIText;
}

class ItemDisplayer : public engine::Component {
public:
    engine::Ref<engine::UIText> _itemDisplay;  ///< empty: the label on this object
    int _itemQuantity = 0;                     ///< the balance last shown

    void AddItem(int quantity);

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    void show();
};
