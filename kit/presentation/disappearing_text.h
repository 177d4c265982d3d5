#pragma once
// A hint floating over the track that fades out once something enters (or
// leaves) its trigger volume, then removes itself. The fade runs once.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include <span>

namespace engine {
class UIText;
}

namespace Torvek {

class DisappearingText : public engine::Component {
public:
    enum class DisappearAction { OnEnterVolume = 0, OnLeaveVolume = 1 };

    engine::Ref<engine::UIText> Text;  ///< the label that fades
    float DisappearTime = 3;           ///< s of the fade
    DisappearAction Action = DisappearAction::OnEnterVolume;

    bool FadeStarted() const { return static_cast<bool>(disappearCoroutine_); }

    void onVolumeEntered(engine::Collider& other) override;
    void onVolumeLeft(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;

private:
    void StartFade();
    engine::Routine OnDisappear();

    engine::RoutineId disappearCoroutine_;
};

// clang-format off
inline constexpr engine::EnumEntry<DisappearingText::DisappearAction> kDisappearActionNames[] = {
    {DisappearingText::DisappearAction::OnEnterVolume, "OnEnterVolume"},
    {DisappearingText::DisappearAction::OnLeaveVolume, "OnLeaveVolume"}};
// clang-format on
inline auto enumEntries(DisappearingText::DisappearAction) {
    return std::span(kDisappearActionNames);
}

}  // namespace Torvek
