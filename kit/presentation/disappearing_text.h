#pragma once
// A hint floating over the track that fades out once something enters (or
// leaves) its trigger volume, then removes itself. The fade runs once. It
// steps once a frame in onFrame rather than as a routine, so passing a hint
// mid-race takes nothing from the heap.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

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

    bool FadeStarted() const { return fadeStarted_; }

    void onVolumeEntered(engine::Collider& other) override;
    void onVolumeLeft(engine::Collider& other) override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    void StartFade();
    /// One frame of the fade; false once the hint is gone.
    bool OnDisappear();

    bool fadeStarted_ = false;
    bool fading_ = false;
    float timer_ = 0;       ///< s of the fade left
    double startedAt_ = 0;  ///< s, the frame time when the fade began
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
