#include "kit/presentation/disappearing_text.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_text.h"

namespace Torvek {

void DisappearingText::onVolumeEntered(engine::Collider&) {
    if (Action == DisappearAction::OnEnterVolume) StartFade();
}

void DisappearingText::onVolumeLeft(engine::Collider&) {
    if (Action == DisappearAction::OnLeaveVolume) StartFade();
}

void DisappearingText::StartFade() {
    if (fadeStarted_) return;  // a started fade is never restarted
    fadeStarted_ = fading_ = true;
    timer_ = DisappearTime;
    // Its first step at once, as a routine started here would take it.
    startedAt_ = world()->time().frameTime;
    fading_ = OnDisappear();
}

void DisappearingText::onFrame() {
    // The next step comes with the first frame time after the start: this
    // frame's when the fade began in a physics step or between frames, the
    // next frame's when it began in this frame's hooks.
    if (fading_ && world()->time().frameTime != startedAt_) fading_ = OnDisappear();
}

bool DisappearingText::OnDisappear() {
    if (timer_ <= 0) {
        engine::World* w = world();
        // A label kept elsewhere (in a screen canvas) goes with its hint.
        if (engine::UIText* t = Text.get())
            if (!t->transform().isChildOf(transform())) w->destroy(&t->gameObject());
        w->destroy(&gameObject());
        return false;
    }
    timer_ -= world()->time().deltaTime;
    if (engine::UIText* t = Text.get())
        t->color.a = DisappearTime > 0 ? timer_ / DisappearTime : 0.0f;
    return true;
}

void DisappearingText::reflect(engine::Reflector& r) {
    r("Text", Text);
    r("DisappearTime", DisappearTime);
    r("Action", Action);
}

}  // namespace Torvek
