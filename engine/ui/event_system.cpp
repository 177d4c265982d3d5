/*
 * Tracks what each pointer is over and what it pressed, and turns the changes into handler calls.
 * process() takes the mouse, then the touches, then the pointers it did not meet this frame; the
 * topmost graphic leads through handlerObject() to a target, which updateHover() and release()
 * compare with the remembered objects before calling send(). That memory lives in a fixed array of
 * slots found by pointer id, and the queries read what the latest process() left there.
 */
#include "engine/ui/event_system.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

EventSystem::Pointer* EventSystem::pointer(int id, bool create) {
    for (auto& p : pointers_)
        if (p.used && p.id == id) return &p;
    if (!create) return nullptr;
    for (auto& p : pointers_)
        if (!p.used) {
            // A slot taken over from an earlier pointer goes back to defaults first, so the old
            // press position and overUI do not leak into the new one.
            p = Pointer{};
            p.used = true;
            p.id = id;
            return &p;
        }
    return nullptr;
}

bool EventSystem::isPointerOverUI(int pointerId) const {
    for (const auto& p : pointers_)
        if (p.used && p.id == pointerId) return p.overUI;
    return false;
}

GameObject* EventSystem::hovered(int pointerId) const {
    for (const auto& p : pointers_)
        if (p.used && p.id == pointerId) return p.hover.get();
    return nullptr;
}

GameObject* EventSystem::handlerObject(UIGraphic* graphic) {
    if (!graphic) return nullptr;
    for (Transform* t = &graphic->transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        // A handler that is switched off does not stop the climb: the search goes on to the
        // parents.
        for (const auto& c : o.components())
            if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return &o;
    }
    return nullptr;
}

void EventSystem::send(GameObject* o, Handler h, const PointerEvent& e, bool evenIfOff) {
    if (!o || o->destroyed()) return;
    // By index: a handler may add components to the object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        auto* handler = dynamic_cast<PointerHandler*>(c);
        if (!handler || c->destroyed() || (!evenIfOff && !c->isActiveAndEnabled())) continue;
        (handler->*h)(e);
    }
}

void EventSystem::updateHover(Pointer& p, GameObject* target, const PointerEvent& e) {
    GameObject* old = p.hover.get();
    if (old == target) return;
    // The new hover is stored before the callbacks run, so a handler that calls hovered() already
    // sees the new target, even during exit.
    p.hover.reset(target);
    if (old) send(old, &PointerHandler::onPointerExit, e, true);
    if (target) send(target, &PointerHandler::onPointerEnter, e, false);
}

void EventSystem::release(Pointer& p, Vec2 position, GameObject* target, bool click) {
    PointerEvent e{p.id, position, p.pressPosition};
    GameObject* pressed = p.press.get();
    // Cleared before the handlers run, so one press yields one up; a later release without a new
    // press finds nothing to notify.
    p.press.reset();
    if (pressed) send(pressed, &PointerHandler::onPointerUp, e, true);
    // Both sides are handler objects, not graphics. Pressing a button's label and letting go over
    // its icon still clicks if both climb to the same object, while sliding to another button
    // gives up without a click.
    if (click && pressed && pressed == target)
        send(pressed, &PointerHandler::onPointerClick, e, false);
}

void EventSystem::process(UISystem& ui, Input& input) {
    for (auto& p : pointers_) p.seen = false;

    // When the mouse starts playing a finger its own slot is no longer marked seen, so the loop at
    // the end releases it.
    if (!input.mouseAsTouch()) {
        Pointer* p = pointer(kMousePointerId, true);
        Vec2 pos = input.mousePosition();
        UIGraphic* top = ui.topGraphic(pos);
        GameObject* target = handlerObject(top);
        p->seen = true;
        // Set from the graphic, not the target: a graphic without any handler still counts as UI
        // under the pointer.
        p->overUI = top != nullptr;
        PointerEvent e{p->id, pos, p->pressPosition};
        updateHover(*p, target, e);
        if (input.getMouseButtonDown(MouseButton::Left)) {
            p->pressPosition = pos;
            p->press.reset(target);
            send(target, &PointerHandler::onPointerDown, {p->id, pos, pos}, false);
        }
        if (input.getMouseButtonUp(MouseButton::Left)) release(*p, pos, target, true);
    }

    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch& t = input.getTouch(i);
        Pointer* p = pointer(t.fingerId, t.phase == TouchPhase::Began);
        if (!p) continue;  // a finger that came down before the UI was there
        UIGraphic* top = ui.topGraphic(t.position);
        GameObject* target = handlerObject(top);
        p->seen = true;
        p->overUI = top != nullptr;
        PointerEvent e{p->id, t.position, p->pressPosition};
        switch (t.phase) {
            case TouchPhase::Began:
                p->pressPosition = t.position;
                // The event e was built before pressPosition was updated and holds the slot's
                // earlier value, so enter and down get events built here.
                updateHover(*p, target, {p->id, t.position, t.position});
                p->press.reset(target);
                send(target, &PointerHandler::onPointerDown, {p->id, t.position, t.position},
                     false);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                updateHover(*p, target, e);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                // A cancelled touch keeps its present hover, so the object under it gets no enter.
                // For a lifted finger the order is hover change, up, click, then exit.
                updateHover(*p, t.phase == TouchPhase::Ended ? target : p->hover.get(), e);
                release(*p, t.position, target, t.phase == TouchPhase::Ended);
                // A lifted finger is over nothing any more.
                updateHover(*p, nullptr, e);
                p->used = false;
                p->overUI = false;
                break;
        }
    }

    // Pointers that vanished without an end (input cleared): let go quietly.
    for (auto& p : pointers_) {
        if (!p.used || p.seen) continue;
        PointerEvent e{p.id, {0, 0}, p.pressPosition};
        // The null target and click = false leave just the up call for the pressed object; the
        // exit follows below, and the slot is freed last.
        release(p, {0, 0}, nullptr, false);
        updateHover(p, nullptr, e);
        p.used = false;
    }
}

}  // namespace engine
