#pragma once
// The level list of the menu scene: one slot per level, a lock image over
// each slot not yet open, the level chosen last marked, and the start button,
// which shows the loading screen and loads the chosen level in the
// background with its progress on the loading bar.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class UIImage;
class UIProgressBar;
class UIText;
struct SceneLoad;
}  // namespace engine

class level_selection : public engine::Component {
public:
    static constexpr int kFirstLevelScene = 1;  ///< loaded when no level was chosen

    engine::Ref<engine::GameObject> loadingScreen;
    std::vector<engine::Ref<engine::GameObject>> Lock_imgs;  ///< slot 0 first
    engine::Ref<engine::UIProgressBar> loadingBar;           ///< load progress; optional
    engine::Ref<engine::UIText> loadingText;                 ///< "Loading 40%"; optional
    std::vector<engine::Ref<engine::UIImage>> Level_btns;    ///< slot images, to mark the choice
    engine::Color chosenColor{1, 0.75f, 0.15f, 1};
    engine::Color normalColor{1, 1, 1, 1};

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    void Select_Level(int Level_index);
    void Lvl_srt();

    /// The scene the start button loads now.
    static int SceneToStart();
    bool loading() const { return static_cast<bool>(load_); }

private:
    void markChoice();
    void showProgress(float progress);

    std::shared_ptr<const engine::SceneLoad> load_;
};
