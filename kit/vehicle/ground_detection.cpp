#include "kit/vehicle/ground_detection.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/core/settings.h"
#include "kit/vehicle/i_ground_entity.h"

namespace Torvek {

const GroundConfig* GroundDetection::GetDefaultGroundConfig(engine::World* world) {
    if (!world) world = engine::World::current();
    if (!world) return nullptr;
    if (GroundDetection* g = Instance(*world)) return &g->DefaultGroundConfig;
    // One spawned while a load is still open registers when the load closes;
    // the other wheels of that load use it rather than spawning their own.
    if (auto* pending = world->findObjectOfType<GroundDetection>())
        return &pending->DefaultGroundConfig;
    const auto* resources = B::ResourcesSettings();
    engine::GameObject* prefab =
        resources ? resources->DefaultGroundDetection.object.get() : nullptr;
    if (!prefab) return nullptr;
    engine::GameObject* spawned = world->instantiate(*prefab);
    engine::Log::info("GroundDetection has been created");
    GroundDetection* g = Instance(*world);
    if (!g && spawned) g = spawned->getComponent<GroundDetection>();
    return g ? &g->DefaultGroundConfig : nullptr;
}

namespace {

// Whether the world's missing instance was reported since it last had one.
struct MissingGroundReport {
    bool reported = false;
};

}  // namespace

IGroundEntity* GroundDetection::GetGroundEntity(engine::GameObject* go) {
    engine::World* w = go && go->world() ? go->world() : engine::World::current();
    GroundDetection* g = w ? Instance(*w) : nullptr;
    if (!g) {
        // Asked for by every wheel every step: said once per world.
        bool fresh = true;
        if (w) {
            bool& reported = w->service<MissingGroundReport>().reported;
            fresh = !reported;
            reported = true;
        }
        if (fresh) engine::Log::error("Scene without GroundDetection");
        return nullptr;
    }
    return go ? g->Lookup(*go) : nullptr;
}

void GroundDetection::AwakeSingleton() {
    // Here and not on every ask: every wheel asks every step.
    if (engine::World* w = world()) w->service<MissingGroundReport>().reported = false;
}

IGroundEntity* GroundDetection::Lookup(engine::GameObject& go) {
    GroundLookupHint hint;
    return Search(go, hint);
}

IGroundEntity* GroundDetection::Search(engine::GameObject& go, GroundLookupHint& hint) {
    const uint64_t key = HandleKey(go);
    const engine::World* w = world();
    const double now = w ? w->time().time : 0.0;
    auto it = groundsDictionary_.find(key);
    if (it != groundsDictionary_.end()) {
        CachedGround& c = it->second;
        // Entries stay where they are until a sweep erases some.
        hint = {HandleKey(*this), key, sweeps_, &c};
        if (IGroundEntity* e = c.entity.get()) return e;
        if (!c.found && now - c.searchedAt < kNoEntityRecheckSeconds) return nullptr;
        // Destroyed since, or long enough without one: search again below.
    } else if (groundsDictionary_.size() >= kSweepAtEntries) {
        std::erase_if(groundsDictionary_, [](const auto& entry) { return !entry.second.object; });
        ++sweeps_;
    }
    IGroundEntity* entity = go.getComponent<IGroundEntity>();
    CachedGround& c = groundsDictionary_[key];
    c.object.reset(&go);
    c.entity.reset(entity);
    c.found = entity != nullptr;
    c.searchedAt = now;
    hint = {HandleKey(*this), key, sweeps_, &c};
    return entity;
}

void GroundDetection::reflect(engine::Reflector& r) {
    Singleton<GroundDetection>::reflect(r);
    r("DefaultGroundConfig", DefaultGroundConfig);
}

}  // namespace Torvek
