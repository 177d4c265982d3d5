#pragma once
// Pays coins out visibly: a burst of coin images pops out at a point of the
// screen, each coin a pooled CollectingAnimation that flies into the coin
// counter and credits 50 coins when it lands. One per scene.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/collecting_animation.h"

#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class Transform;
class World;
}  // namespace engine

class CollectingEffectController : public engine::Component {
public:
    CollectingAnimation::PLAY_SOUND_MODE _playSoundMode = CollectingAnimation::AT_THE_END;
    CollectingAnimation::EXPANSION_MODE _expansionMode = CollectingAnimation::EXPLOSION;
    float _emissionRate = 0.08f;                              ///< s between two coins of a burst
    engine::Ref<engine::Transform> _itemDisplayer;            ///< the counter the coins fly to
    engine::Ref<engine::Transform> _popPosition;              ///< where coins appear
    engine::Ref<engine::GameObject> _itemPrefab;              ///< one coin
    std::vector<engine::Ref<CollectingAnimation>> _itemList;  ///< the pool, in spawn order
    /// Coins of a collection started without a count (a button, Call_collectItem):
    /// the level's reward.
    int _defaultQuantity = 5;

    /// The controller of the world's running scene, or null.
    static CollectingEffectController* _instance(engine::World& world);

    void CollectItem(int quantity);
    /// With the level's reward count; what buttons and Call_collectItem call.
    void CollectItem() { CollectItem(_defaultQuantity); }
    /// From a screen point (pixels, y up from the bottom).
    void CollectItemAtPosition(int quantity, engine::Vec3 position);
    void Call_collectItem();
    void PlayCollectingSound();

    /// Coins spawned so far (the pool's size).
    size_t PoolSize() const { return _itemList.size(); }

    void onCreated() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Routine PopItems(int quantity);
    engine::Ref<engine::AudioSource> sound_;
};
