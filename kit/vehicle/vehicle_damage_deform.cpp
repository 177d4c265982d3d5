// The body's dents: the car's own copies of its meshes, pushed in around
// each contact and uploaded once per collision (only the part a dent moved),
// with the mesh colliders following them. The upload's normals are finished
// when the mesh is next read (drawn, asked for its bounds or revision).

#include "engine/core/game_object.h"
#include "engine/core/noise.h"
#include "engine/core/transform.h"
#include "engine/physics/convex_mesh_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/vehicle/vehicle_damage_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Torvek {

namespace {

// Dents move vertices by a hundredth of the force per unit of q.
constexpr float kDentScale = 0.01f;
// Perlin noise is about 0..1; shifted so a dent varies between half and one and a half.
constexpr float kNoiseOffset = 0.5f;

template <class T>
bool listed(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const auto& r) { return r.get() == item; });
}

engine::Collider* meshColliderOn(engine::GameObject& o) {
    if (auto* m = o.getComponent<engine::MeshCollider>()) return m;
    return o.getComponent<engine::ConvexMeshCollider>();
}

const std::vector<engine::Vec3>* colliderVertices(engine::Collider& c) {
    if (auto* m = dynamic_cast<engine::MeshCollider*>(&c)) return &m->vertices();
    if (auto* h = dynamic_cast<engine::ConvexMeshCollider*>(&c)) return &h->points();
    return nullptr;
}

void bindCollider(engine::Collider& c, const engine::Mesh& mesh) {
    if (auto* m = dynamic_cast<engine::MeshCollider*>(&c))
        m->setMesh(mesh.positions, mesh.indices);
    else if (auto* h = dynamic_cast<engine::ConvexMeshCollider*>(&c))
        h->setPoints(mesh.positions);
}

// Grows a block's box to hold v. A vertex that is not a number makes the box
// everything, so a dent never skips it (and does to it what it did).
void keepInside(engine::Aabb& box, const engine::Vec3& v) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
        box.grow(v);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    box = {engine::Vec3(-inf), engine::Vec3(inf)};
}

void boxBlocks(DamageMeshData& rec) {
    const size_t n = rec.Verts.size();
    rec.Blocks.assign((n + kDentBlock - 1) / kDentBlock, engine::Aabb{});
    for (size_t i = 0; i < n; ++i) keepInside(rec.Blocks[i / kDentBlock], rec.Verts[i]);
}

// The squared distance from p to the box, worked out as a vertex's is in a
// dent (the same float steps, in the same order). Each step rounds
// monotonically, so no vertex inside the box can come out nearer than this:
// a block whose distance is at or past the radius holds nothing the dent
// moves.
float blockDistance2(const engine::Aabb& box, const engine::Vec3& p) {
    const engine::Vec3 d(std::max(std::max(box.min.x - p.x, p.x - box.max.x), 0.0f),
                         std::max(std::max(box.min.y - p.y, p.y - box.max.y), 0.0f),
                         std::max(std::max(box.min.z - p.z, p.z - box.max.z), 0.0f));
    return glm::dot(d, d);
}

void updateCollider(engine::Collider& c, const std::vector<engine::Vec3>& verts) {
    if (auto* m = dynamic_cast<engine::MeshCollider*>(&c))
        m->updateVertices(verts);
    else if (auto* h = dynamic_cast<engine::ConvexMeshCollider*>(&c))
        h->updatePoints(verts);
}

}  // namespace

bool VehicleDamageController::Ignored(const engine::Transform& t) const {
    for (const engine::Transform* a = t.parent(); a; a = a->parent())
        for (const auto& ignored : IgnoreFindInChildsMeshesAndColliders)
            if (ignored.get() == a) return true;
    return false;
}

void VehicleDamageController::FindDamageableMeshes() {
    engine::Transform& root = transform();
    std::vector<engine::MeshRenderer*> renderers;
    gameObject().getComponentsInChildren(renderers);
    std::vector<const engine::Collider*> bound;
    for (engine::MeshRenderer* r : renderers) {
        engine::MeshAsset* shared = r->mesh.get();
        if (!shared || shared->mesh().positions.empty()) continue;
        if (listed(IgnoreDeformMeshes, r) || Ignored(r->transform())) continue;
        // Each car dents its own copy; the shared one stays as it was.
        auto own = std::make_unique<engine::MeshAsset>(shared->mesh());
        own->setName(shared->name() + "@" + gameObject().name());
        bindings_.push_back({engine::Ref<engine::MeshRenderer>(r), engine::Ref(shared)});
        r->mesh.reset(own.get());
        DamageMeshData rec;
        rec.Transform.reset(&r->transform());
        rec.Mesh.reset(own.get());
        rec.Verts = own->mesh().positions;
        rec.RestVerts = rec.Verts;
        rec.Region.Bind(own->mesh());
        boxBlocks(rec);
        if (engine::Collider* c = meshColliderOn(r->gameObject());
            c && !listed(IgnoreDeformColliders, c)) {
            bindCollider(*c, own->mesh());
            rec.MeshShape.reset(c);
            bound.push_back(c);
        }
        ownMeshes_.push_back(std::move(own));
        damageableMeshes_.push_back(std::move(rec));
    }

    std::vector<engine::Collider*> colliders;
    gameObject().getComponentsInChildren(colliders);
    for (engine::Collider* c : colliders) {
        const std::vector<engine::Vec3>* verts = colliderVertices(*c);
        if (!verts || verts->empty()) continue;
        if (listed(IgnoreDeformColliders, c) || Ignored(c->transform())) continue;
        if (std::find(bound.begin(), bound.end(), c) != bound.end()) continue;
        engine::Mesh copy;
        copy.positions = *verts;
        if (auto* m = dynamic_cast<engine::MeshCollider*>(c)) copy.indices = m->indices();
        copy.recalculateBounds();
        auto own = std::make_unique<engine::MeshAsset>(std::move(copy));
        DamageMeshData rec;
        rec.Transform.reset(&c->transform());
        rec.MeshShape.reset(c);
        rec.Mesh.reset(own.get());
        rec.Verts = *verts;
        rec.RestVerts = rec.Verts;
        rec.Region.Bind(own->mesh());
        boxBlocks(rec);
        ownMeshes_.push_back(std::move(own));
        damageableMeshes_.push_back(std::move(rec));
    }

    meshInverses_.assign(damageableMeshes_.size(), MeshInverse{});

    // The body's centre, in the car's space, from every deformable vertex.
    // The inverse is taken once, not once per vertex.
    const engine::Mat4 toRoot = root.worldToLocal();
    engine::Vec3 sum(0);
    size_t count = 0;
    for (const DamageMeshData& rec : damageableMeshes_) {
        const engine::Transform* t = rec.Transform.get();
        for (const engine::Vec3& v : rec.Verts)
            sum += engine::Vec3(toRoot * engine::Vec4(t->transformPoint(v), 1.0f));
        count += rec.Verts.size();
    }
    localCenterPoint_ = count ? sum / float(count) : engine::Vec3(0);
}

void VehicleDamageController::DeformMeshes(const engine::Vec3& point, float radius,
                                           const engine::Vec3& force, float q) {
    const float s = DamageFactor * q * kDentScale;
    const float radius2 = radius * radius;
    const float half = radius * 0.5f;
    if (meshInverses_.size() != damageableMeshes_.size())
        meshInverses_.assign(damageableMeshes_.size(), MeshInverse{});
    for (size_t k = 0; k < damageableMeshes_.size(); ++k) {
        DamageMeshData& rec = damageableMeshes_[k];
        engine::Transform* t = rec.Transform.get();
        engine::MeshAsset* asset = rec.Mesh.get();
        if (!t || !asset) continue;
        // Transform::inverseTransformPoint, with the inverse kept while the
        // transform stays as it was (a moved part or car counts a change).
        MeshInverse& inverse = meshInverses_[k];
        if (!inverse.taken || inverse.changes != t->changeCount()) {
            inverse.toMesh = t->worldToLocal();
            inverse.changes = t->changeCount();
            inverse.taken = true;
        }
        const engine::Vec3 p(inverse.toMesh * engine::Vec4(point, 1.0f));
        // The mesh's bounds without finishing its owed upload.
        const engine::Aabb& b = rec.Region.Bounds();
        const engine::Vec3 lo = b.min, hi = b.max;
        if (p.x + half < lo.x || p.x - half > hi.x || p.y + half < lo.y || p.y - half > hi.y ||
            p.z + half < lo.z || p.z - half > hi.z)
            continue;
        const engine::Vec3 g = t->inverseTransformDirection(force) * s;
        engine::Vec3* verts = rec.Verts.data();
        const size_t count = rec.Verts.size();
        if (rec.Blocks.size() * kDentBlock < count) boxBlocks(rec);
        for (size_t block = 0; block * kDentBlock < count; ++block) {
            engine::Aabb& box = rec.Blocks[block];
            if (blockDistance2(box, p) >= radius2) continue;
            const size_t to = std::min(count, (block + 1) * kDentBlock);
            for (size_t i = block * kDentBlock; i < to; ++i) {
                engine::Vec3& v = verts[i];
                const engine::Vec3 d = v - p;
                const float d2 = glm::dot(d, d);
                if (d2 >= radius2) continue;
                float w = DamageDistanceCurve(d2 / radius2) * DeformMultiplier;
                if (UseNoise)
                    w *= engine::noise::perlin(float(NoiseSize) * v.x, float(NoiseSize) * v.y) +
                         kNoiseOffset;
                v += g * w;
                keepInside(box, v);  // the box only grows, so it holds where v was too
                rec.Damaged = true;
                rec.Region.Touch(static_cast<uint32_t>(i));
            }
        }
    }
}

void VehicleDamageController::WriteBackMeshes() {
    for (DamageMeshData& rec : damageableMeshes_) {
        if (!rec.Damaged) continue;
        rec.Damaged = false;
        engine::MeshAsset* asset = rec.Mesh.get();
        if (!asset) continue;
        // Positions and bounds now; the normals wait for the mesh's next
        // read, so a body no camera draws is not re-shaded on every hit.
        rec.Region.Commit(rec.Verts, asset->meshOwing(rec.Region), CalculateNormals);
        if (engine::Collider* c = rec.MeshShape.get()) updateCollider(*c, rec.Verts);
    }
}

void VehicleDamageController::RestoreSharedMeshes() {
    for (MeshBinding& b : bindings_)
        if (engine::MeshRenderer* r = b.renderer.get()) r->mesh = b.shared;
    bindings_.clear();
}

float VehicleDamageController::MaxDisplacement() const {
    float max2 = 0;
    for (const DamageMeshData& rec : damageableMeshes_) {
        const size_t n = std::min(rec.Verts.size(), rec.RestVerts.size());
        for (size_t i = 0; i < n; ++i) {
            const engine::Vec3 d = rec.Verts[i] - rec.RestVerts[i];
            max2 = std::max(max2, glm::dot(d, d));
        }
    }
    return std::sqrt(max2);
}

}  // namespace Torvek
