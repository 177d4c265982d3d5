#pragma once
// A strip of secondary on-screen buttons that slides open and closed. A click
// on the open or close button switches state at once; the strip then slides
// to its new height at a fixed speed, and a click mid-slide turns it round.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class RectTransform;
class UIButton;
}  // namespace engine

namespace Torvek {

class MobileButtonsPanel : public engine::Component {
public:
    float CloseY = 0;                           ///< UI units, anchored y of the closed panel
    float OpenY = 0;                            ///< UI units, anchored y of the open panel
    float OpenCloseSpeed = 1000;                ///< UI units per second
    engine::Ref<engine::UIButton> OpenButton;   ///< shown while closed
    engine::Ref<engine::UIButton> CloseButton;  ///< shown while open
    engine::Ref<engine::RectTransform> RectTR;  ///< the element's own, from the first frame
    float TargetY = 0;                          ///< UI units, where the panel slides to

    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    void Open();
    void Close();
    static void Show(const engine::Ref<engine::UIButton>& button, bool show);

    engine::Subscription openClick_, closeClick_;
};

}  // namespace Torvek
