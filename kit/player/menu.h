#pragma once
// The kit's own menu screen: buttons that load scenes, a main menu that
// Escape shows and hides, and a help overlay toggled with F1.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "kit/core/kit_types.h"

#include <vector>

namespace engine {
class GameObject;
class UIButton;
}  // namespace engine

namespace Torvek {

class Menu : public engine::Component {
public:
    struct ButtonScene {
        engine::Ref<engine::UIButton> Btn;
        SceneField Scene;  ///< loaded by name on click

        void reflect(engine::Reflector& r);
    };

    std::vector<ButtonScene> ButtonScenes;
    bool CanHideMainMenu = false;  ///< starts hidden; Escape shows and hides it
    engine::Ref<engine::GameObject> MainParent;
    engine::Ref<engine::GameObject> HelpUIParent;  ///< may be empty

    /// Kept in the prefs under "GamePadP1" and "GamePadP2"; 0 when absent.
    static int LastSelectedGamepadP1();
    static void SetLastSelectedGamepadP1(int value);
    static int LastSelectedGamepadP2();
    static void SetLastSelectedGamepadP2(int value);

    void onCreated() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    std::vector<engine::Subscription> clicks_;  ///< one per entry of ButtonScenes
};

}  // namespace Torvek
