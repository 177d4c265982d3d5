/*
 * Each test gets its own World, with a canvas built in SetUp before the test body runs. Tests add
 * elements under that canvas, feed input and step the world by kDt.
 */
#pragma once
// A headless world with a UI: a root canvas and helpers to place elements.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace uitest {

using namespace engine;

inline constexpr float kDt = 1.0f / 60.0f;

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        canvasObject = w.createObject("Canvas");
        canvasObject->addComponent<RectTransform>();
        canvas = canvasObject->addComponent<Canvas>();
    }

    /// An element under `parent` (the canvas by default) with fixed anchors.
    RectTransform* element(const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                           Transform* parent = nullptr, Vec2 pivot = {0.5f, 0.5f}) {
        // A null parent falls back to canvasObject, so SetUp must have run first.
        GameObject* o = w.createObject(name, parent ? parent : &canvasObject->transform());
        auto* rt = o->addComponent<RectTransform>();
        // Equal minimum and maximum anchors mean the element does not stretch with its parent, so
        // sizeDelta is its full size: {200, 100} gives 200 by 100 units.
        rt->setAnchors(anchor, anchor);
        rt->setPivot(pivot);
        rt->setAnchoredPosition(position);
        rt->setSizeDelta(size);
        return rt;
    }

    // Must stay declared before input and ui: members are initialised in declaration order, and
    // both references are taken from this world.
    World w;
    Input& input = Input::of(w);
    UISystem& ui = UISystem::of(w);
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

inline void expectRect(const Rect& r, Vec2 min, Vec2 size, float tol = 1e-3f) {
    EXPECT_NEAR(r.min.x, min.x, tol);
    EXPECT_NEAR(r.min.y, min.y, tol);
    EXPECT_NEAR(r.size.x, size.x, tol);
    EXPECT_NEAR(r.size.y, size.y, tol);
}

}  // namespace uitest
