// Colliders: box, sphere and capsule. A collider without a rigid body on its object is
// static: it costs nothing per step until code or a tween moves it. A collider on an object
// with an enabled rigid body is part of that body. Triggers report enter / stay / exit;
// solid colliders report collision start; both to the components of both objects.
// Sizes are in the object's own space and scale with its lossy scale; the center is an
// offset in the object's own space. A size or center that is not a finite number is refused
// (with a warning; the collider keeps its own); one beyond the world bounds is held at them.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

#include <initializer_list>

namespace sf {

struct PhysicMaterial;
class RigidBody;

// What a collider stands for, in its object's own space before scaling.
struct ColliderShape {
    enum Kind { Box, Sphere, Capsule };
    Kind kind = Box;
    Vec3 size{1, 1, 1};   // box: full size
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule: end to end, caps included
    int direction = 1;    // capsule axis: 0 X, 1 Y, 2 Z
    bool upright = false; // the capsule keeps to world Y whatever the object's rotation
};

class Collider : public Component {
public:
    void describe(Fields& f) override; // isTrigger, material, center
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    const PhysicMaterial* material() const { return material_; }
    void setMaterial(const PhysicMaterial* m);
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    // The enabled rigid body this collider is part of, or nullptr when it is static.
    RigidBody* attachedRigidBody() const;

    virtual ColliderShape shape() const = 0;

    // Internal: the order in which it first joined the physics world (queries and contacts are
    // reported in that order), and the world's record of it. The narrow members come first and
    // fill the component's tail: a field holds one collider per piece.
    unsigned physicsSerial = 0;
    void* physicsHandle = nullptr;
    unsigned boundsWarnings = 0; // the kinds of value physics refused or clamped, said once each

protected:
    void shapeChanged(); // size, center or kind changed: the physics world rebuilds it
    // False, with a warning, for a size or center that is not a finite number.
    bool acceptable(std::initializer_list<float> values, const char* what);
    bool isTrigger_ = false;
    const PhysicMaterial* material_ = nullptr;
    Vec3 center_{0};
};

class BoxCollider final : public Collider {
public:
    void describe(Fields& f) override; // + size
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);
    ColliderShape shape() const override;

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    void describe(Fields& f) override; // + radius
    float radius() const { return radius_; }
    void setRadius(float r);
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    void describe(Fields& f) override; // + radius, height, direction ("X", "Y", "Z")
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setSize(float radius, float height);
    void setDirection(int axis);
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace sf
