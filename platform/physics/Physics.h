// The physics world on Bullet: steps the simulation at the fixed step, keeps Bullet in
// step with the scene's transforms, buffers contacts during a step and delivers them after
// it, and answers queries. Bodies are added, removed and reshaped only outside Bullet's
// step (a change asked for during it waits for the end of the step).
//
// A step (World::physicsStep, after the physics-step handlers):
//   1. transforms moved by code or tweens since the last sync are pushed to Bullet;
//   2. our drag, then the frozen velocity components are zeroed again;
//   3. one Bullet step of exactly the fixed step;
//   4. moved dynamic bodies are written back to their transforms;
//   5. the touching pairs are diffed with the last step's: trigger enter / stay / exit for
//      pairs with a trigger, collision start for solid pairs. Only pairs that a component of
//      either object can hear of are tracked (SceneObject::componentHooks), and a trigger pair
//      that nobody hears of is not even tested; so a handler added while two colliders touch
//      hears the enter (or collision start) at the next step.
// deliverContacts() then calls the handlers, enter / stay / exit / collision start, in the
// order the colliders joined the world. A collider that is disabled or destroyed leaves its
// pairs without an exit (as game programmers expect); a handler is skipped when either
// collider has gone or been disabled by an earlier handler. A trigger stay is reported from
// the step after the enter on. Queries first push moved transforms, so they see the scene as
// it is now.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Layers.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class CharacterController;
class Collider;
class RigidBody;
class SceneObject;
class World;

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
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step (see the top of this file).
    void step(double seconds);
    // Contacts found by the last step, to the components of both objects (skipping the dead).
    void deliverContacts();
    // Collision detection a few times, without dynamics, so that the first real step is not
    // slow; run when the scene's colliders are built, at the first step or query after a load.
    // (Colliders of objects without a body reach Bullet only then, so that a scene's start can
    // change thousands of them without building each twice.)
    void warmUp();

    // Colliders on the layers of `layerMask` that overlap the sphere (touching counts),
    // triggers included, in the order they joined the world.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, unsigned layerMask = Layers::kAll);
    // The same into `out` (cleared first), without allocating once `out` has grown.
    void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                       unsigned layerMask = Layers::kAll);
    // The closest collider along the ray, triggers included; false on a miss.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 unsigned layerMask = Layers::kAll);

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    // Collision objects in the simulation: one per static collider, one per rigid body, one
    // per trigger on a rigid body's object, one per character controller.
    std::size_t bodyCount() const;

    // Used by the components (their enable, disable and changes).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    // Friction and bounciness only: set in place, for the contacts of the next step on; what
    // the collider touches keeps touching it (no rebuild, which would drop its pairs).
    void colliderMaterialChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b);
    // An object gained a component that hears of triggers or collisions.
    void contactHooksGained(SceneObject& o);
    // Moves the controller's object; sets `grounded`; returns CollisionFlags.
    int moveCharacter(CharacterController& c, const Vec3& motion, bool& grounded);

    // Wall-clock seconds spent inside Bullet's own step so far, for measuring our overhead.
    double simulationSeconds() const { return simulationSeconds_; }
    // Steps run so far (RigidBody::poseBeforeStep() says which step it belongs to).
    long stepCount() const;

    struct Impl; // Bullet's side, in PhysicsImpl.h for the room's own sources

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
    double simulationSeconds_ = 0;
};

} // namespace sf
