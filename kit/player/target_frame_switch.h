#pragma once
// A clickable label that switches the frame-rate cap between 30 and 60
// frames per second. The cap is not stored; each start picks 30 on a phone
// and 60 elsewhere.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handler.h"

namespace engine {
class UIText;
}

namespace Torvek {

class TargetFrameSwitch : public engine::Component, public engine::PointerHandler {
public:
    engine::Ref<engine::UIText> CurrentFpsText;

    void onFirstFrame() override;
    void onPointerClick(const engine::PointerEvent& e) override;
    void reflect(engine::Reflector& r) override;

private:
    void UpdateLabel();
};

}  // namespace Torvek
