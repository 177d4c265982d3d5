#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Every scene object has exactly one, as its first component.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // Local values, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return rot::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(rot::euler(degrees)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return rot::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(rot::euler(degrees)); }

    /// Grows whenever this transform's world pose may have changed since it
    /// was last read (its own or an ancestor's move), so a reader that
    /// reads the pose and keeps the count can skip an unmoved transform.
    uint32_t changeCount() const { return changes_; }
    /// Asks for a notice whenever this transform's pose may change: the
    /// world's watchedMoves() then grows. For readers that keep many
    /// transforms which almost never move (static colliders), so a quiet
    /// step need not look at any of them. It stays watched for life; a
    /// notice no one needs only costs a reader one look.
    void watch() { watched_ = true; }
    bool watched() const { return watched_; }

    Vec3 forward() const { return rotation() * vec::forward; }
    Vec3 right() const { return rotation() * vec::right; }
    Vec3 up() const { return rotation() * vec::up; }
    void setForward(const Vec3& f) { setRotation(rot::lookRotation(f)); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  ///< rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;  ///< rotation and scale
    Vec3 inverseTransformVector(const Vec3& v) const;

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = vec::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform& other) const;
    /// Finds a descendant by a path of child names, "A/B/C"; inactive ones included.
    Transform* find(std::string_view path) const;

private:
    friend class World;
    void markDirty();
    void noteWatchedMove() const;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Mat4 localToWorld_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    uint32_t changes_ = 0;
    bool watched_ = false;
};

}  // namespace engine
