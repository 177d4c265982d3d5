/*
 * Works out how many screen pixels one canvas unit covers and ties the canvas to the UI system.
 * The scale and canvas size are computed afresh from the screen size at each call, so a resize
 * needs no notification. Without a UI system the reference resolution stands in for the screen,
 * which gives a scale of 1.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::scaleFactorFor(Vec2 screen, Vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    float m = std::clamp(match, 0.0f, 1.0f);
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    // Blending logarithms mixes the ratios by multiplication. A 2400×1080 screen against 1920×1080
    // has ratios 1.25 and 1, so a match of 0.5 gives sqrt(1.25), about 1.118.
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::screenSize() const {
    World* w = world();
    if (UISystem* ui = w ? w->system<UISystem>() : nullptr) return ui->screenSize();
    return referenceResolution;
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(screenSize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::canvasSize() const {
    return screenSize() / scaleFactor();
}

void Canvas::onCreated() {
    ensureRectTransform(gameObject());
    if (World* w = world()) UISystem::of(*w).addCanvas(*this);
}

void Canvas::onRemoved() {
    if (World* w = world())
        if (UISystem* ui = w->system<UISystem>()) ui->removeCanvas(*this);
}

void Canvas::reflect(Reflector& r) {
    r("referenceResolution", referenceResolution);
    r("matchWidthOrHeight", matchWidthOrHeight);
    r("sortOrder", sortOrder);
}

}  // namespace engine
