/*
 * Runs a coin's whole flight as one routine. The controller calls Initialize, which places and
 * resets the coin, then StartAnimation, which shows it and starts CollectAnimation. The routine
 * drifts the coin, steers it to the counter, credits the counter and hides the image.
 * _animationRunning is the shared state: the controller's pool reuses a coin when the flag is
 * false.
 */
#include "game/flow/collecting_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/flow/collecting_effect_controller.h"
#include "game/flow/item_displayer.h"

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

void CollectingAnimation::reflect(engine::Reflector& r) {
    r("_moveUpFactor", _moveUpFactor)("_moveHorizontalFactor", _moveHorizontalFactor);
    r("_scaleDiminutionFactor", _scaleDiminutionFactor)("_expansionDuration", _expansionDuration);
    r("_animationSpeed", _animationSpeed)("_image", _image);
}

// Hides the image unless the animation is already running, so a coin started before this callback
// stays visible.
void CollectingAnimation::onCreated() {
    if (!_image) _image.reset(gameObject().getComponent<engine::UIImage>());
    // Idle coins are in the pool, out of sight.
    if (!_animationRunning)
        if (engine::UIImage* image = _image.get()) image->setEnabled(false);
}

// Must undo what the last flight left behind: a pooled coin ends shrunk and lying on the counter,
// so parent, position and scale are all set again here.
void CollectingAnimation::Initialize(engine::Transform* itemDisplayer, engine::Transform* parent,
                                     engine::Vec3 localPosition, engine::Vec3 localScale,
                                     PLAY_SOUND_MODE sound, EXPANSION_MODE expansion,
                                     CollectingEffectController* controller) {
    itemDisplayerTransform_.reset(itemDisplayer);
    itemDisplayer_.reset(itemDisplayer ? itemDisplayer->gameObject().getComponent<ItemDisplayer>()
                                       : nullptr);
    if (parent) transform().setParent(parent, false);
    engine::RectTransform& rt = engine::ensureRectTransform(gameObject());
    // The anchor is the parent's centre, and displayerOffset subtracts that same centre. Changing
    // one without the other would shift the point the coin flies to.
    rt.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.setAnchoredPosition({localPosition.x, localPosition.y});
    transform().setLocalScale(localScale);
    collectingEffectController_.reset(controller);
    playSoundMode_ = sound;
    expansionMode_ = expansion;
}

void CollectingAnimation::StartAnimation() {
    if (engine::UIImage* image = _image.get()) image->setEnabled(true);
    _animationRunning = true;
    startRoutine(CollectAnimation());
}

engine::Vec2 CollectingAnimation::offset() const {
    return engine::ensureRectTransform(gameObject()).anchoredPosition();
}

void CollectingAnimation::setOffset(engine::Vec2 p) {
    engine::ensureRectTransform(gameObject()).setAnchoredPosition(p);
}

engine::Vec2 CollectingAnimation::displayerOffset() const {
    // The counter's centre, in the units of the coin's parent and measured
    // from the point the coin is anchored to.
    const auto* displayer =
        dynamic_cast<const engine::RectTransform*>(itemDisplayerTransform_.get());
    const auto* parent = dynamic_cast<const engine::RectTransform*>(transform().parent());
    // Without two UI rectangles there is no target to compute. The coin's own offset is returned,
    // so it stays where the drift ended and still runs through its flight time.
    if (!displayer || !parent) return offset();
    const engine::Vec2 target = displayer->screenRect().centre();
    const engine::UIGeometry g = parent->geometry();
    // The counter's centre goes from screen pixels back into the parent's units, then is measured
    // from the parent's centre: local x 300 with the centre at 100 gives an offset of 200.
    const glm::vec3 local = glm::inverse(g.toScreen) * glm::vec3(target, 1.0f);
    return engine::Vec2(local.x, local.y) - g.local.centre();
}

engine::Routine CollectingAnimation::CollectAnimation() {
    engine::World& w = *world();
    CollectingEffectController* controller = collectingEffectController_.get();
    float t = 0.0f;
    float speed = 1.0f;
    if (playSoundMode_ == AT_BEGINNING && controller) controller->PlayCollectingSound();

    engine::Random& random = engine::Random::global();
    const float r1 = random.value();
    engine::Vec2 direction;
    if (expansionMode_ == EXPLOSION) {
        const float r2 = random.value();
        // Subtracting 0.5 centres the random value on zero: 0.8 with a factor of 10 drifts 3 units
        // a step to the right, 0.2 drifts 3 to the left. EXPLOSION does the same vertically, while
        // UPWARD takes the full upward factor.
        direction = {(r1 - 0.5f) * _moveHorizontalFactor, (r2 - 0.5f) * _moveUpFactor};
    } else {
        direction = {(r1 - 0.5f) * _moveHorizontalFactor, _moveUpFactor};
    }
    const float duration = std::max(_expansionDuration, 1e-4f);
    while (t < _expansionDuration) {
        t += w.time().deltaTime * _animationSpeed;
        // UPWARD keeps its sideways drift at full rate and slows just the climb; EXPLOSION slows
        // both.
        const float dx = expansionMode_ == UPWARD ? direction.x : direction.x * speed;
        setOffset(offset() + engine::Vec2(dx, direction.y * speed));
        // The decay follows the share of the drift that has passed: at t 0.25 of a 0.5 duration,
        // speed is exp(-2), about 0.14 of the first step.
        speed = std::exp(-4.0f * t / duration);
        co_await engine::NextPhysicsStep{};
    }

    t = 0.0f;
    const engine::Vec2 start = offset();
    const engine::Vec3 targetScale =
        transform().localScale() / std::max(_scaleDiminutionFactor, 1e-4f);
    while (t < 1.0f) {
        t += w.time().deltaTime * std::max(_animationSpeed, 1e-4f);
        const float k = std::clamp(t, 0.0f, 1.0f);
        // The target is computed again on each step, so the coin follows a counter that moves. At
        // k = 1 it lands exactly on the target, because the path is measured from the fixed start.
        setOffset(start + (displayerOffset() - start) * k);
        // The scale is blended from its current value, not from a stored start, so the shrinking
        // compounds and runs ahead of the position. It still reaches targetScale at k = 1.
        const engine::Vec3 s = transform().localScale();
        transform().setLocalScale(s + (targetScale - s) * k);
        co_await engine::NextPhysicsStep{};
    }

    // The pointer from the start of the routine is many physics steps old, so the controller is
    // read again through its reference before use.
    controller = collectingEffectController_.get();
    if (playSoundMode_ == AT_THE_END && controller) controller->PlayCollectingSound();
    if (ItemDisplayer* counter = itemDisplayer_.get()) counter->AddItem(kCoinsPerArrival);
    // From here PopItems may hand this coin out again, so the sound and the credit come first.
    _animationRunning = false;
    if (engine::UIImage* image = _image.get()) image->setEnabled(false);
}
