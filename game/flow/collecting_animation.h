#pragma once
// One coin of the coin effect. It pops out where the controller put it,
// drifts apart for a moment, slowing down, then flies into the coin counter
// while it shrinks, and on arrival credits 50 coins to the counter. Coins
// are UI elements: positions are canvas units from the pop point.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

#include <span>

namespace engine {
class Transform;
class UIImage;
}  // namespace engine

class CollectingEffectController;
class ItemDisplayer;

class CollectingAnimation : public engine::Component {
public:
    enum PLAY_SOUND_MODE { NONE = 0, AT_BEGINNING = 1, AT_THE_END = 2 };
    enum EXPANSION_MODE { UPWARD = 0, EXPLOSION = 1 };

    static constexpr int kCoinsPerArrival = 50;

    float _moveUpFactor = 6.0f;           ///< canvas units per physics step, upwards
    float _moveHorizontalFactor = 10.0f;  ///< canvas units per step, width of the sideways drift
    float _scaleDiminutionFactor = 2.0f;  ///< the coin shrinks toward 1/this of its size in flight
    float _expansionDuration = 0.5f;      ///< animation time of the drift
    float _animationSpeed = 1.5f;         ///< animation time per second
    engine::Ref<engine::UIImage> _image;  ///< empty: the image on this object
    bool _animationRunning = false;

    void Initialize(engine::Transform* itemDisplayer, engine::Transform* parent,
                    engine::Vec3 localPosition, engine::Vec3 localScale, PLAY_SOUND_MODE sound,
                    EXPANSION_MODE expansion, CollectingEffectController* controller);
    void StartAnimation();

    void onCreated() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Routine CollectAnimation();
    engine::Vec2 offset() const;
    void setOffset(engine::Vec2 p);
    engine::Vec2 displayerOffset() const;

    engine::Ref<CollectingEffectController> collectingEffectController_;
    engine::Ref<engine::Transform> itemDisplayerTransform_;
    engine::Ref<ItemDisplayer> itemDisplayer_;
    PLAY_SOUND_MODE playSoundMode_ = NONE;
    EXPANSION_MODE expansionMode_ = EXPLOSION;
};

// clang-format off
inline auto enumEntries(CollectingAnimation::PLAY_SOUND_MODE) {
    static constexpr engine::EnumEntry<CollectingAnimation::PLAY_SOUND_MODE> kNames[] = {
        {CollectingAnimation::NONE, "NONE"}, {CollectingAnimation::AT_BEGINNING, "AT_BEGINNING"},
        {CollectingAnimation::AT_THE_END, "AT_THE_END"}};
    return std::span(kNames);
}
inline auto enumEntries(CollectingAnimation::EXPANSION_MODE) {
    static constexpr engine::EnumEntry<CollectingAnimation::EXPANSION_MODE> kNames[] = {
        {CollectingAnimation::UPWARD, "UPWARD"}, {CollectingAnimation::EXPLOSION, "EXPLOSION"}};
    return std::span(kNames);
}
// clang-format on
