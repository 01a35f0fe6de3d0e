// The physics world on Bullet: steps the simulation at the fixed step, keeps Bullet in
// step with the scene's transforms, buffers contacts during a step and delivers them after
// it, and answers queries. Bodies are added, removed and reshaped only between steps.
#pragma once

#include "platform/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class CharacterController;
class Collider;
class RigidBody;
class World;

// Layers by number 0..31, with names; "Default" is 0.
class Layers {
public:
    static int index(std::string_view name); // -1 when unknown
    static std::string name(int index);
    static void define(int index, std::string name);
    static unsigned mask(std::initializer_list<std::string_view> names);
    static constexpr unsigned kAll = ~0u;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();

    // One fixed step: push moved transforms, apply drag, simulate, read back, collect contacts.
    void step(double seconds);
    // Contacts found by the last step, to the components of both objects (skipping the dead).
    void deliverContacts();

    // Colliders on the layers of `layerMask` overlapping the sphere, triggers included.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, unsigned layerMask = Layers::kAll);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 unsigned layerMask = Layers::kAll);

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    std::size_t bodyCount() const;

    // Used by the components (their enable, disable and changes).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b);
    void addCharacter(CharacterController& c);
    void removeCharacter(CharacterController& c);
    int moveCharacter(CharacterController& c, const Vec3& motion, bool& grounded);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace sf
