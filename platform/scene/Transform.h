// Position, rotation and scale of a scene object, and its place in the hierarchy. Every
// object has exactly one, as its first component. World poses are composed from the
// parents on demand; a change marks the subtree so that physics can pick it up.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/SlotList.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sf {

class Transform : public Component {
public:
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& worldPosition);
    void setRotation(const Quat& worldRotation);
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation);

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; with worldPositionStays false the local values stay.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for `count` more children, for a builder that knows how many are coming.
    void reserveChildren(std::size_t count) { children_.reserve(count); }
    Transform* child(int index) const;            // nullptr when out of range
    Transform* find(std::string_view name) const; // a direct child by name, active or not
    const std::vector<Transform*>& children() const { return children_.items(); }
    int siblingIndex() const; // -1 for an object that is neither a child nor a root (destroyed)
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;

    // Bumped on every change of this transform or of an ancestor.
    unsigned version() const { return version_; }

private:
    friend class World;
    friend class SceneObject;
    void changed(); // marks the subtree and tells the world
    void detachFromParent();
    void attachTo(Transform* parent); // as the last child, or as the last root

    struct SlotOf {
        std::uint32_t& operator()(Transform& t) const { return t.siblingSlot_; }
    };

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint32_t siblingSlot_ = 0; // in the parent's children_; beside the floats, leaving no padding
    Transform* parent_ = nullptr;
    SlotList<Transform, SlotOf> children_;
    unsigned version_ = 0;
};

} // namespace sf
