/*
 * Holds one scene object's state and components, and answers typed searches over them and the tree
 * around it. The tree lives in the transforms, so a search goes from object to transform, on to
 * its children or parent, and back to their objects. Activity is worked out on a change and pushed
 * down the tree, so reading it needs no walk. When the object has a world, it reports such changes
 * there.
 */
#pragma once
// A scene object: a name, tag, layer, active flag, a transform and a list of
// components. The world owns scene objects; everything else holds Refs.

#include "engine/core/component.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Keeps only the low five bits, so the layer stays in 0..31: 32 becomes 0 and -1 becomes 31.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    World* world() const { return world_; }
    /// Objects of templates live outside any world and never get hooks.
    bool isTemplate() const { return world_ == nullptr; }
    bool destroyed() const { return destroyPending_; }

    /// Kept when the world loads another scene.
    bool survivesSceneLoad() const { return survivesLoad_; }
    // Sets the flag on the root of this object's tree, so ask the root: a child's own
    // survivesSceneLoad() does not change.
    void setSurvivesSceneLoad(bool keep);

    template <class T>
    T* addComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), hookMaskOf<T>());
        return raw;
    }
    /// Adds a component made elsewhere (the content loader), with its class's hooks.
    Component* addComponent(std::unique_ptr<Component> c, uint32_t hookMask);

    // Takes the first match in list order; the cast also accepts classes derived from T.
    // Components marked destroyed can still be in the list and are passed over.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    /// This object first, then descendants depth first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = getComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        // An inactive object has no active descendants, so the whole subtree can be dropped here.
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        for (Transform* c : transform_->children())
            c->gameObject().getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine bookkeeping.
    uint64_t order() const { return order_; }
    void hierarchyChanged();

private:
    friend class World;

    // A Transform subclass replaces the current one in slot 0, taking over its local pose, parent
    // and children; the old one is destroyed, so references from transform() go stale. Other
    // components are appended.
    void attach(std::unique_ptr<Component> c, uint32_t hookMask);
    // The world hears only of objects whose combined state flips, but the walk still visits every
    // child.
    void refreshActive(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool survivesLoad_ = false;
    World* world_ = nullptr;
    uint64_t order_ = 0;
    // Not owned here: points at components_[0], which the constructor fills.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
