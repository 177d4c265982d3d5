/*
 * Keeps a part's health: a hit is clamped, taken off Health and announced as a change, and a part
 * that reaches 0 raises the death event before DoDeath runs.
 */
#include "kit/vehicle/damageable_object.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "kit/core/action_extentions.h"

#include <algorithm>

namespace Torvek {

void DamageableObject::onCreated() {
    InitDamageObject();
}

void DamageableObject::InitDamageObject() {
    // A second pass would take worn health as the initial one.
    if (isInited_) return;
    isInited_ = true;
    initHealth_ = Health;
    healthPercent_ = 1;
}

float DamageableObject::GetClampedDamage(float damage) const {
    // NaN damage counts as none rather than poisoning the health.
    if (!(damage > 0)) return 0;
    return std::min(damage, MaxDamage);
}

void DamageableObject::SetDamage(float damage) {
    const float d = GetClampedDamage(damage);
    if (IsDead()) return;
    Health -= d;
    // Health may go negative, the percentage may not: 130 damage on 100 leaves -30 and 0.
    healthPercent_ = initHealth_ > 0 ? std::clamp(Health / initHealth_, 0.0f, 1.0f) : 0.0f;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -d);
    if (Health <= 0) {
        ActionExtentions::SafeInvoke(OnDeathAction);
        DoDeath();
    }
}

void DamageableObject::Kill() {
    if (IsDead()) return;
    // Sent before Health is zeroed, since the change is all the health left.
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    healthPercent_ = 0;
    Health = 0;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::reflect(engine::Reflector& r) {
    r("Health", Health);
    r("MaxDamage", MaxDamage);
}

}  // namespace Torvek
