// A raw Bullet world set up as ours sets up its own (gravity, static objects whose bounding
// boxes are not refreshed every step), for the benchmarks that hold our world against Bullet
// alone.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace sf {

struct RawBulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    RawBulletWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    RawBulletWorld(const RawBulletWorld&) = delete;
    RawBulletWorld& operator=(const RawBulletWorld&) = delete;

    // A static object as ours makes one: asleep, in the given filter group and mask.
    void addStatic(btCollisionObject& o, btCollisionShape& shape, const btTransform& at, int group,
                   int mask) {
        o.setCollisionShape(&shape);
        o.setWorldTransform(at);
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&o, group, mask);
    }
    // Takes every object and body out of the world; the owner of the objects calls it before
    // they go, as Bullet's world does not.
    void removeAll() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
};

} // namespace sf
