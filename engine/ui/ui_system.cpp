/*
 * Runs one world's UI in two phases of a frame: beginFrame updates the input and hands it to the
 * event system, and render rebuilds the draw list. Drawing and pointer queries share graphics_,
 * which collectGraphics refills from the active root canvases. Drawing walks that list forwards
 * and hit tests walk it backwards. It holds plain pointers, so it should not be relied on after
 * objects change until it is collected again.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"

#include <algorithm>

namespace engine {

UISystem::UISystem(World& world) : world_(world) {
    canvases_.reserve(16);
    sorted_.reserve(16);
    graphics_.reserve(256);
}

UISystem::~UISystem() = default;

UISystem& UISystem::of(World& world) {
    if (UISystem* ui = world.system<UISystem>()) return *ui;
    Input& input = Input::of(world);  // first, so input latches before pointers are read
    UISystem& ui = world.addSystem<UISystem>(world);
    input.setElementLocator(&ui);
    return ui;
}

void UISystem::setFontPath(std::filesystem::path path) {
    fontPath_ = std::move(path);
    // Lets the next font() call load from the new path.
    fontTried_ = false;
}

FontAtlas& UISystem::font() {
    if (!fontTried_) {
        // Set before loading, so a failed load is not tried and logged again on each call. The
        // atlas is returned either way; callers check loaded().
        fontTried_ = true;
        std::filesystem::path path = fontPath_;
        if (path.empty()) {
            const auto& root = Resources::contentRoot();
            path = (root.empty() ? std::filesystem::path(VANDREL_UI_CONTENT_DIR) : root) / "fonts" /
                   "DejaVuSans.ttf";
        }
        std::string error;
        if (!font_.loadFile(path, error)) Log::error("[UI] Font not loaded: {0}", error);
    }
    return font_;
}

void UISystem::addCanvas(Canvas& canvas) {
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UISystem::removeCanvas(Canvas& canvas) {
    // Also drops references whose canvas no longer exists.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                    canvases_.end());
}

void UISystem::collect(GameObject& o) {
    // An inactive object hides its whole subtree, whereas a disabled graphic is skipped alone and
    // its children are still visited.
    if (!o.activeInHierarchy() || o.destroyed()) return;
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<UIGraphic*>(c.get()); g && g->isActiveAndEnabled())
            graphics_.push_back(g);
    for (Transform* child : o.transform().children()) collect(child->gameObject());
}

// Roots with sort orders 5, 0, 5 come out as 0, 5, 5, the two equal ones in the order they were
// added, so the later one draws on top.
void UISystem::collectGraphics() {
    sorted_.clear();
    for (auto& c : canvases_) {
        Canvas* canvas = c.get();
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        // Only root canvases; a canvas inside another is an ordinary element.
        auto* rt = dynamic_cast<RectTransform*>(&canvas->transform());
        // A nested canvas is reached by the walk from its root; listing it here too would draw its
        // graphics twice.
        if (rt && rt->canvas() == canvas) sorted_.push_back(canvas);
    }
    // Insertion sort: stable like stable_sort, but without its scratch buffer,
    // so a frame allocates nothing. There are only a handful of canvases.
    for (size_t i = 1; i < sorted_.size(); ++i)
        for (size_t j = i; j > 0 && sorted_[j]->sortOrder < sorted_[j - 1]->sortOrder; --j)
            std::swap(sorted_[j], sorted_[j - 1]);
    graphics_.clear();
    for (Canvas* c : sorted_) collect(c->gameObject());
}

UIGraphic* UISystem::topGraphic(Vec2 p) {
    // Refills graphics_, so this must not be called from a populate(), while buildDrawList is
    // looping over that list.
    collectGraphics();
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->hitTest(p)) return *it;
    return nullptr;
}

void UISystem::raycastAll(Vec2 p, std::vector<UIGraphic*>& hits) {
    hits.clear();
    collectGraphics();
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->hitTest(p)) hits.push_back(*it);
}

void UISystem::buildDrawList() {
    drawListFrame_ = world_.time().frameCount;
    // Clears the quads but keeps the texture names, so ids cached by images stay valid from frame
    // to frame.
    drawList_.clear();
    collectGraphics();
    for (UIGraphic* g : graphics_) g->populate(*this, g->rectTransform().geometry(), drawList_);
}

void UISystem::beginFrame(World& world) {
    Input& input = Input::of(world);
    input.update(world);
    events_.process(*this, input);
}

void UISystem::render(World& /*world*/) {
    buildDrawList();
}

bool UISystem::elementCentre(World& world, std::string_view path, Vec2& centre, std::string& why) {
    GameObject* o = world.find(path);
    if (!o) {
        why = "no active object has that path";
        return false;
    }
    auto* rt = dynamic_cast<RectTransform*>(&o->transform());
    if (!rt || !rt->canvas()) {
        why = "the object is not a UI element under a canvas";
        return false;
    }
    // For a turned element this is the centre of its screen bounds.
    centre = rt->screenRect().centre();
    return true;
}

}  // namespace engine
