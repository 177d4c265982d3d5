/*
 * Lays out UI elements from anchors, pivot and offsets, and maps them to the screen. compute()
 * recurses up to the topmost element and comes back down, building each local rectangle and its
 * matrix to canvas units; geometry() adds the canvas scale, and the corner, bounds and hit queries
 * build on that. Nothing is cached, so each query walks the parent chain again and sees current
 * values.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"

#include <cmath>

namespace engine {
namespace {

glm::mat3 translation(Vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

}  // namespace

void RectTransform::compute(Rect& local, glm::mat3& toCanvas, Canvas*& root) const {
    auto* parentRect = dynamic_cast<RectTransform*>(parent());
    // A canvas counts only at the top of the chain; on an element with a RectTransform parent it
    // is ignored and the anchors apply.
    Canvas* own = parentRect ? nullptr : gameObject().getComponent<Canvas>();
    if (own) {
        // A root canvas covers the screen, whatever its anchors say.
        Vec2 size = own->canvasSize();
        // Local coordinates have their origin at the pivot. The translation moves the lower-left
        // corner back to (0, 0) in canvas units.
        local = {-pivot_ * size, size};
        toCanvas = translation(pivot_ * size);
        root = own;
        return;
    }
    Rect parentLocal{};
    glm::mat3 parentToCanvas(1.0f);
    // With no canvas at the top, root stays null and the parent rectangle is empty, so the anchors
    // add nothing and the size is sizeDelta_ alone.
    root = nullptr;
    if (parentRect) parentRect->compute(parentLocal, parentToCanvas, root);

    Vec2 boxMin = parentLocal.min + anchorMin_ * parentLocal.size;
    Vec2 boxSize = (anchorMax_ - anchorMin_) * parentLocal.size;
    Vec2 size = boxSize + sizeDelta_;
    // In the parent's local space. For a centred 400×200 parent, anchors 0 to 1, a centred pivot
    // and sizeDelta_ (-20, -20), the size is 380×180 and the pivot point (0, 0), a margin of 10 on
    // each side.
    Vec2 pivotPoint = boxMin + boxSize * pivot_ + anchoredPosition_;
    local = {-pivot_ * size, size};

    // Turn and scale about the pivot; only the picture plane matters.
    const Quat& q = localRotation();
    const Vec3& s = localScale();
    // Dropping z foreshortens: a turn of 60° about the y axis leaves ax.x at half of s.x.
    Vec3 ax = q * Vec3(s.x, 0, 0);
    Vec3 ay = q * Vec3(0, s.y, 0);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(ax.x, ax.y, 0);
    m[1] = glm::vec3(ay.x, ay.y, 0);
    m[2] = glm::vec3(pivotPoint, 1.0f);
    toCanvas = parentToCanvas * m;
}

Rect RectTransform::rect() const {
    Rect local;
    glm::mat3 m;
    Canvas* root;
    compute(local, m, root);
    return local;
}

Canvas* RectTransform::canvas() const {
    // The top of the chain of UI elements, if it carries a canvas.
    const Transform* t = this;
    while (dynamic_cast<const RectTransform*>(t->parent())) t = t->parent();
    return t->gameObject().getComponent<Canvas>();
}

UIGeometry RectTransform::geometry() const {
    UIGeometry g;
    glm::mat3 toCanvas;
    Canvas* root = nullptr;
    compute(g.local, toCanvas, root);
    float scale = root ? root->scaleFactor() : 1.0f;
    glm::mat3 canvasToScreen(1.0f);
    canvasToScreen[0][0] = canvasToScreen[1][1] = scale;
    g.toScreen = canvasToScreen * toCanvas;
    // Measured along the local x axis, so a turn in the plane does not alter it and the y scale
    // has no part in it.
    g.pixelsPerUnit = glm::length(glm::vec2(g.toScreen[0]));
    return g;
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
    UIGeometry g = geometry();
    Vec2 a = g.local.min, b = g.local.max();
    return {g.toScreenPoint(a), g.toScreenPoint({b.x, a.y}), g.toScreenPoint(b),
            g.toScreenPoint({a.x, b.y})};
}

Rect RectTransform::screenRect() const {
    auto c = screenCorners();
    // Grows a box round all four corners, so for a turned element it is larger than the element
    // itself.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

bool RectTransform::containsScreenPoint(Vec2 p) const {
    UIGeometry g = geometry();
    float det = glm::determinant(g.toScreen);
    // A matrix this close to singular has no usable inverse; zero scale on one axis is enough.
    if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
    // Testing in local space keeps the hit exact for turned elements, where screenRect() would
    // also accept the empty corners.
    Vec2 local = Vec2(glm::inverse(g.toScreen) * glm::vec3(p, 1.0f));
    return g.local.contains(local);
}

void RectTransform::reflect(Reflector& r) {
    r("anchorMin", anchorMin_);
    r("anchorMax", anchorMax_);
    r("pivot", pivot_);
    r("anchoredPosition", anchoredPosition_);
    r("sizeDelta", sizeDelta_);
}

RectTransform& ensureRectTransform(GameObject& object) {
    // An existing RectTransform is returned as it is, keeping its anchors and offsets.
    if (auto* rt = dynamic_cast<RectTransform*>(&object.transform())) return *rt;
    return *object.addComponent<RectTransform>();
}

}  // namespace engine
