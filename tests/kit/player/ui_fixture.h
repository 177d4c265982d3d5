#pragma once
// A headless world with a canvas, and helpers to place buttons and to press
// them with a finger or the mouse.

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace playertest {

using namespace engine;

inline constexpr float kDt = 1.0f / 60.0f;

class UIWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        Prefs::setStore(&prefs);
        canvasObject = w.createObject("Canvas");
        canvasObject->addComponent<RectTransform>();
        canvasObject->addComponent<Canvas>();
    }
    void TearDown() override { Prefs::setStore(nullptr); }

    /// An element with an image, its lower-left corner at `corner` (canvas units = pixels).
    RectTransform* element(const char* name, Vec2 corner, Vec2 size = {200, 100},
                           Transform* parent = nullptr) {
        GameObject* o = w.createObject(name, parent ? parent : &canvasObject->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setAnchoredPosition(corner);
        rt->setSizeDelta(size);
        o->addComponent<UIImage>();
        return rt;
    }
    template <class T>
    T* button(const char* name, Vec2 corner, Transform* parent = nullptr) {
        return element(name, corner, {200, 100}, parent)->gameObject().template addComponent<T>();
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) w.frame(kDt);
    }
    /// A mouse click at a screen point, over two frames.
    void click(Vec2 at) {
        input.mouseMoved(at);
        input.mouseButtonEvent(MouseButton::Left, true);
        frame();
        input.mouseButtonEvent(MouseButton::Left, false);
        frame();
    }

    PrefsStore prefs;  // in memory, fresh for each test
    World w;
    Input& input = Input::of(w);
    UISystem& ui = UISystem::of(w);
    GameObject* canvasObject = nullptr;
};

}  // namespace playertest
