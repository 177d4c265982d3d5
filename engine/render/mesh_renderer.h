#pragma once
// Draws a mesh asset at its object's transform, one material per submesh
// slot. The game swaps one slot's material at run time (a car's paint) and
// sets an emission colour per renderer (brake lamps) through the property
// block, leaving the shared material untouched.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/aabb.h"
#include "engine/render/property_block.h"

#include <cstdint>
#include <vector>

namespace engine {

class MeshAsset;
class MaterialAsset;
struct Material;

class MeshRenderer : public Component {
public:
    Ref<MeshAsset> mesh;
    std::vector<Ref<MaterialAsset>> materials;  ///< by submesh; the last serves any extra
    bool castShadows = true;
    bool receiveShadows = true;
    /// Never merged into the level's static geometry, even while it stands
    /// still: for objects game code moves or hides without a rigid body.
    bool dynamic = false;

    /// The material drawn for a submesh; null when none is set.
    const Material* materialFor(uint32_t submesh) const;
    /// Replaces one slot's material, growing the list when the slot is new.
    void setMaterial(size_t slot, MaterialAsset* material);
    MaterialAsset* material(size_t slot) const;

    void setEmission(const Color& emission) { properties_.setEmission(emission); }
    void clearProperties() { properties_ = PropertyBlock{}; }
    const PropertyBlock& properties() const { return properties_; }
    bool hasProperties() const { return properties_.overrideEmission || properties_.overrideColor; }

    /// The mesh's box in world space, from the current transform; empty without a mesh.
    Aabb worldBounds() const;
    /// Seen by any enabled camera in the last culled frame.
    bool isVisible() const { return visible_; }
    void setVisibleFromCulling(bool visible) { visible_ = visible; }
    /// Whether the renderer draws on its own, merged into the level's static
    /// geometry (see StaticBatch), or on its own again after it left for good.
    enum class BatchState : uint8_t { Own, Merged, Left };
    BatchState batchState() const { return batchState_; }
    void setBatchState(BatchState state) { batchState_ = state; }
    bool inStaticBatch() const { return batchState_ == BatchState::Merged; }

    void onCreated() override;
    void reflect(Reflector& r) override;

private:
    PropertyBlock properties_;
    bool visible_ = false;
    BatchState batchState_ = BatchState::Own;
};

}  // namespace engine
