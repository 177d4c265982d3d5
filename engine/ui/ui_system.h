#pragma once
// The world's UI: the canvases, the pointer event system, the font atlas and
// the frame's draw list. At the start of a frame (after input is latched) it
// sends pointer events; at render time it lays out every active graphic and
// fills the draw list, canvases by sort order, each tree parent before
// children. Raycasts walk the same order backwards, so what is drawn on top
// catches the pointer.

#include "engine/core/object.h"
#include "engine/core/world_system.h"
#include "engine/input/ui_element_locator.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/ui_draw_list.h"

#include <filesystem>
#include <vector>

namespace engine {

class Canvas;
class UIGraphic;

class UISystem : public WorldSystem, public UIElementLocator {
public:
    explicit UISystem(World& world);
    ~UISystem() override;

    /// The world's UI, made on first use (with the world's input).
    static UISystem& of(World& world);

    /// Screen pixels; headless runs keep the reference 1920×1080.
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }

    /// The font file; by default content/fonts/DejaVuSans.ttf.
    void setFontPath(std::filesystem::path path);
    /// Loaded on first use; if it cannot be, texts draw nothing (logged once).
    FontAtlas& font();

    EventSystem& events() { return events_; }
    UIDrawList& drawList() { return drawList_; }
    const UIDrawList& drawList() const { return drawList_; }

    /// Topmost raycast target under a screen point, or null.
    UIGraphic* topGraphic(Vec2 screenPoint);
    /// Every raycast target under the point, topmost first.
    void raycastAll(Vec2 screenPoint, std::vector<UIGraphic*>& hits);
    /// A UI element is under the screen point.
    bool isPointerOverUI(Vec2 screenPoint) { return topGraphic(screenPoint) != nullptr; }
    /// The pointer (finger id, or kMousePointerId) was over UI this frame.
    bool isPointerOverUI(int pointerId) const { return events_.isPointerOverUI(pointerId); }

    /// Lays out every active graphic into the draw list now (render does it each frame).
    void buildDrawList();
    /// The world frame the draw list was last built in, so a reader that may
    /// run first at render time can tell a stale list from this frame's.
    uint64_t drawListFrame() const { return drawListFrame_; }
    /// Active graphics in draw order, as of the last collect.
    const std::vector<UIGraphic*>& graphics() const { return graphics_; }
    void collectGraphics();

    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    void beginFrame(World& world) override;
    void render(World& world) override;
    bool elementCentre(World& world, std::string_view path, Vec2& centre,
                       std::string& why) override;

private:
    void collect(GameObject& o);

    World& world_;
    Vec2 screen_{1920, 1080};
    std::filesystem::path fontPath_;
    FontAtlas font_;
    bool fontTried_ = false;
    EventSystem events_;
    UIDrawList drawList_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<UIGraphic*> graphics_;
    uint64_t drawListFrame_ = ~uint64_t{0};
};

}  // namespace engine
