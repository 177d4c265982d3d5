/*
 * Emits bursts of coins from a pool that grows on demand. The collect calls start PopItems and
 * return at once; the routine then takes or spawns a coin, initialises it, starts it and waits
 * before the next. Quantity counts coin images, not money: a burst of 5 credits 250 when the
 * counter is present. Bursts may overlap, since they share the pool and skip coins still in
 * flight.
 */
#include "game/flow/collecting_effect_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

#include <glm/mat3x3.hpp>

void CollectingEffectController::reflect(engine::Reflector& r) {
    r("_playSoundMode", _playSoundMode)("_expansionMode", _expansionMode);
    r("_emissionRate", _emissionRate)("_itemDisplayer", _itemDisplayer);
    r("_popPosition", _popPosition)("_itemPrefab", _itemPrefab);
    r("_defaultQuantity", _defaultQuantity);
}

CollectingEffectController* CollectingEffectController::_instance(engine::World& world) {
    return world.findObjectOfType<CollectingEffectController>(true);
}

void CollectingEffectController::onCreated() {
    sound_.reset(gameObject().getComponent<engine::AudioSource>());
    // A level pays a handful of coins per burst; the pool never grows in the burst.
    _itemList.reserve(16);
}

void CollectingEffectController::CollectItem(int quantity) {
    startRoutine(PopItems(quantity));
}

// Moves the pop point before the burst starts. If the pop point or its parent is not a UI
// rectangle, the position is ignored and the coins appear where the pop point already stands.
void CollectingEffectController::CollectItemAtPosition(int quantity, engine::Vec3 position) {
    if (auto* pop = dynamic_cast<engine::RectTransform*>(_popPosition.get())) {
        // The pop point's parent turns the screen point into canvas units.
        if (auto* parent = dynamic_cast<engine::RectTransform*>(pop->parent())) {
            const engine::UIGeometry g = parent->geometry();
            const glm::vec3 local = glm::inverse(g.toScreen) * glm::vec3(position.x, position.y, 1);
            // An anchored position is measured from the anchor, so the anchor's place in the
            // parent is subtracted. With the parent's left edge at -400, a width of 800 and an
            // anchor of 0.25, the anchor lies at -200, and a local x of 120 becomes 320.
            const engine::Vec2 anchor = g.local.min + g.local.size * pop->anchorMin();
            pop->setAnchoredPosition(engine::Vec2(local.x, local.y) - anchor);
        }
    }
    startRoutine(PopItems(quantity));
}

void CollectingEffectController::Call_collectItem() {
    // The name must match the one given in registerFlowComponents, which binds it to the overload
    // without a count, so this burst uses _defaultQuantity.
    invoke("CollectItem", 1.0f);
}

void CollectingEffectController::PlayCollectingSound() {
    if (engine::AudioSource* s = sound_.get()) s->play();
}

engine::Routine CollectingEffectController::PopItems(int quantity) {
    engine::World& w = *world();
    for (int i = 0; i < quantity; ++i) {
        CollectingAnimation* coin = nullptr;
        const size_t at = static_cast<size_t>(i);
        // Coin i looks at pool slot i and nowhere else. With 5 pooled coins and slot 2 still
        // flying, the third coin is spawned and appended as slot 5. A quantity of zero or less
        // emits nothing.
        if (at < _itemList.size())
            if (CollectingAnimation* pooled = _itemList[at].get();
                pooled && !pooled->_animationRunning)
                coin = pooled;
        if (!coin) {
            const engine::GameObject* prefab = _itemPrefab.get();
            engine::GameObject* spawned = prefab ? w.instantiate(*prefab) : nullptr;
            coin = spawned ? spawned->getComponent<CollectingAnimation>() : nullptr;
            if (!coin) {
                engine::Log::error(
                    "[CollectingEffectController] {0}: the coin template has no "
                    "CollectingAnimation",
                    gameObject().name());
                // A spawned object without the component is removed, so it does not stay in the
                // scene, and the burst ends because later coins would use the same template.
                if (spawned) w.destroy(spawned);
                co_return;
            }
            _itemList.emplace_back(coin);
        }
        coin->Initialize(_itemDisplayer.get(), _popPosition.get(), {0, 0, 0}, {1, 1, 1},
                         _playSoundMode, _expansionMode, this);
        coin->StartAnimation();
        // At 0.08 s, the fifth coin of a burst starts about 0.32 s after the first.
        co_await engine::WaitSeconds{_emissionRate};
    }
}
