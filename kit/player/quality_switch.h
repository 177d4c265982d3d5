#pragma once
// A clickable label that cycles the graphics quality levels and remembers
// the choice in the prefs under "Quality".

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handler.h"

namespace engine {
class UIText;
class World;
}  // namespace engine

namespace Torvek {

class QualitySwitch : public engine::Component, public engine::PointerHandler {
public:
    engine::Ref<engine::UIText> CurrentFpsText;  ///< shows the quality level's name

    /// The stored level, or the current one when none is stored.
    int QualityIndex() const;
    void SetQualityIndex(int value);

    /// Before a run's first frame: the world starts at the stored level when
    /// there is one, else at `deviceDefault`, what the device can carry. The
    /// level then holds from scene to scene, menu and levels alike.
    static void ApplyStartingLevel(engine::World& world, int deviceDefault);

    void onFirstFrame() override;
    void onPointerClick(const engine::PointerEvent& e) override;
    void reflect(engine::Reflector& r) override;

private:
    void UpdateLabel();
};

}  // namespace Torvek
