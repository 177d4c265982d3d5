#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->started_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order, the transform last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::setLayer(int layer) {
    layer &= 31;
    if (layer == layer_) return;
    layer_ = layer;
    // Readers that sort objects by layer (the physics' static groups)
    // re-check theirs only after a change.
    if (world_) world_->noteLayerChange();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::hierarchyChanged() {
    Transform* p = transform_->parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed && world_) {
        if (now)
            world_->objectActivated(*this);
        else
            world_->objectDeactivated(*this);
    }
    for (Transform* c : transform_->children()) c->gameObject().refreshActive(now);
}

void GameObject::setSurvivesSceneLoad(bool keep) {
    // Only whole trees survive: marking a child marks its root, as engines usually do.
    GameObject& root = transform_->root().gameObject();
    root.survivesLoad_ = keep;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c, uint32_t hookMask) {
    Component* raw = c.get();
    attach(std::move(c), hookMask);
    return raw;
}

void GameObject::attach(std::unique_ptr<Component> c, uint32_t hookMask) {
    Component* raw = c.get();
    c->gameObject_ = this;
    c->world_ = world_;
    c->hookMask_ = hookMask;
    c->started_ = (hookMask & kHookFirstFrame) == 0;
    if (auto* t = dynamic_cast<Transform*>(c.get())) {
        // A specialised transform (a UI rect) takes the place of the plain one.
        Transform* old = transform_;
        t->setLocalPosition(old->localPosition());
        t->setLocalRotation(old->localRotation());
        t->setLocalScale(old->localScale());
        Transform* parent = old->parent();
        std::vector<Transform*> kids = old->children();
        for (Transform* k : kids) k->setParent(nullptr, false);
        if (parent) old->setParent(nullptr, false);
        transform_ = t;
        // Detaching it above may have queued the old transform's creation
        // (an object under an inactive parent turns active as a root).
        if (world_) world_->componentReplaced(*old, *t);
        components_[0] = std::move(c);
        t->started_ = true;
        if (parent) t->setParent(parent, false);
        for (Transform* k : kids) k->setParent(t, false);
        return;
    }
    components_.push_back(std::move(c));
    if (world_) world_->componentAttached(*raw);
}

}  // namespace engine
