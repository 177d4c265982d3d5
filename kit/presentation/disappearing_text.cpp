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
    if (disappearCoroutine_) return;  // a started fade is never restarted
    disappearCoroutine_ = startRoutine(OnDisappear());
}

engine::Routine DisappearingText::OnDisappear() {
    float timer = DisappearTime;
    for (;;) {
        if (timer <= 0) {
            engine::World* w = world();
            // A label kept elsewhere (in a screen canvas) goes with its hint.
            if (engine::UIText* t = Text.get())
                if (!t->transform().isChildOf(transform())) w->destroy(&t->gameObject());
            w->destroy(&gameObject());
            co_return;
        }
        timer -= world()->time().deltaTime;
        if (engine::UIText* t = Text.get())
            t->color.a = DisappearTime > 0 ? timer / DisappearTime : 0.0f;
        co_await engine::NextFrame{};
    }
}

void DisappearingText::reflect(engine::Reflector& r) {
    r("Text", Text);
    r("DisappearTime", DisappearTime);
    r("Action", Action);
}

}  // namespace Torvek
