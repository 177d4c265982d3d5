#pragma once
// The placement of a UI element inside its parent's rectangle, in canvas
// units (the canvas's reference pixels). Anchors are fractions of the
// parent's rectangle; with both anchors equal the element keeps its size,
// with them apart it stretches with the parent by sizeDelta more.
//
//   anchor box  = parent rect between anchorMin and anchorMax
//   size        = anchor box size + sizeDelta
//   pivot point = the anchor box's point at `pivot` + anchoredPosition
//   rect        = the rectangle of `size` that has `pivot` at the pivot point
//
// The object's local rotation and scale turn and scale the element about its
// pivot (a tachometer needle); its local position is not used. The top of a
// chain of rect transforms is the root: with a Canvas it covers the screen.
// A Canvas further down is an ordinary element.

#include "engine/core/transform.h"
#include "engine/ui/rect.h"

#include <glm/mat3x3.hpp>

#include <array>

namespace engine {

class Canvas;

/// Where an element is on the screen.
struct UIGeometry {
    Rect local;               ///< the element's rect in its own units, pivot at the origin
    glm::mat3 toScreen;       ///< local units to screen pixels
    float pixelsPerUnit = 1;  ///< screen pixels per local unit along x (canvas scale × scale)
    Vec2 toScreenPoint(Vec2 p) const { return Vec2(toScreen * glm::vec3(p, 1.0f)); }
};

class RectTransform : public Transform {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vec2 a) { anchorMin_ = a; }
    void setAnchorMax(Vec2 a) { anchorMax_ = a; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void setPivot(Vec2 p) { pivot_ = p; }
    void setAnchoredPosition(Vec2 p) { anchoredPosition_ = p; }
    void setAnchoredY(float y) { anchoredPosition_.y = y; }
    void setSizeDelta(Vec2 s) { sizeDelta_ = s; }

    /// The rect in the element's own units, pivot at the origin.
    Rect rect() const;
    /// The root canvas above (or on) this element, or null.
    Canvas* canvas() const;
    UIGeometry geometry() const;
    /// The four corners on the screen, counter-clockwise from the lower-left.
    std::array<Vec2, 4> screenCorners() const;
    /// The screen-pixel bounds of the corners.
    Rect screenRect() const;
    /// True when the screen point falls on the element's (possibly turned) rect.
    bool containsScreenPoint(Vec2 p) const;

    void reflect(Reflector& r) override;

private:
    void compute(Rect& local, glm::mat3& toCanvas, Canvas*& root) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};  ///< canvas units from the anchor point to the pivot
    Vec2 sizeDelta_{100, 100};     ///< canvas units added to the anchor box's size
};

/// The element's rect transform; a plain transform is replaced by one first.
RectTransform& ensureRectTransform(GameObject& object);

}  // namespace engine
