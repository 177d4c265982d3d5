#pragma once
// The scene's map from touched objects to their ground entity, with a cache,
// and the default surface for everything without one.
//
// The cache is keyed by the object's handle, so an object made where a
// destroyed one lived is searched afresh. An object found without an entity
// is searched again after kNoEntityRecheckSeconds, so an entity added later
// is picked up; an entity destroyed since is searched for again at once.

#include "kit/core/singleton.h"
#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/ground_lookup_hint.h"

#include <cstdint>
#include <unordered_map>

namespace Torvek {

class IGroundEntity;

class GroundDetection : public Singleton<GroundDetection> {
public:
    /// s of game time before an object found without an entity is searched again.
    static constexpr double kNoEntityRecheckSeconds = 1.0;
    /// Cached objects before destroyed ones are swept out.
    static constexpr size_t kSweepAtEntries = 1024;

    GroundConfig DefaultGroundConfig;

    /// Spawns the settings' template into `world` when it has no instance
    /// yet; null when none can be had.
    static const GroundConfig* GetDefaultGroundConfig(engine::World* world);
    /// The object's ground entity, from its world's instance; null without
    /// one. A world without an instance says so once, not on every ask.
    static IGroundEntity* GetGroundEntity(engine::GameObject* go);

    /// The object's ground entity from this instance's cache, as
    /// GetGroundEntity answers for an object of this instance's world.
    IGroundEntity* Lookup(engine::GameObject& go);
    /// The same, first trying the entry `hint` names and leaving in it the
    /// one that answered: a wheel asks about the same road every step.
    IGroundEntity* Lookup(engine::GameObject& go, GroundLookupHint& hint);

    void reflect(engine::Reflector& r) override;

protected:
    /// A world that has an instance again says so again when it loses it.
    void AwakeSingleton() override;

private:
    /// Lookup with the hint missed or its entry's answer not settled.
    IGroundEntity* Search(engine::GameObject& go, GroundLookupHint& hint);
    static uint64_t HandleKey(const engine::Object& o) {
        return (static_cast<uint64_t>(o.handleSlot()) << 32) | o.handleGeneration();
    }

    struct CachedGround {
        engine::Ref<engine::GameObject> object;  ///< absent once destroyed
        engine::Ref<IGroundEntity> entity;
        bool found = false;     ///< an entity was there when searched
        double searchedAt = 0;  ///< s, game time of the search
    };

    std::unordered_map<uint64_t, CachedGround> groundsDictionary_;  ///< by object handle
    uint32_t sweeps_ = 0;  ///< sweeps so far; a hint from before one names no entry
};

// Here so that the common answer, the entry of last step, costs no call.
inline IGroundEntity* GroundDetection::Lookup(engine::GameObject& go, GroundLookupHint& hint) {
    if (hint.entry && hint.object == HandleKey(go) && hint.owner == HandleKey(*this) &&
        hint.sweeps == sweeps_) {
        const auto& c = *static_cast<const CachedGround*>(hint.entry);
        if (IGroundEntity* e = c.entity.get()) return e;
        if (!c.found) {
            const engine::World* w = world();
            const double now = w ? w->time().time : 0.0;
            if (now - c.searchedAt < kNoEntityRecheckSeconds) return nullptr;
        }
    }
    return Search(go, hint);
}

}  // namespace Torvek
