// Colliders: box, sphere and capsule. A collider without a rigid body on its object is
// static (it costs nothing per step until code moves it). Triggers report enter / stay /
// exit; solid colliders report collision start; both to the components of both objects.
#pragma once

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace sf {

struct PhysicMaterial;
class RigidBody;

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
    RigidBody* attachedRigidBody() const;

    // Internal: the physics world's record of this collider.
    void* physicsHandle = nullptr;

protected:
    void shapeChanged(); // size or center changed: rebuild at the next safe point
    bool isTrigger_ = false;
    const PhysicMaterial* material_ = nullptr;
    Vec3 center_{0};
};

class BoxCollider : public Collider {
public:
    void describe(Fields& f) override; // + size
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    void describe(Fields& f) override; // + radius
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    void describe(Fields& f) override; // + radius, height, direction (0 X, 1 Y, 2 Z)
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setSize(float radius, float height);

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace sf
