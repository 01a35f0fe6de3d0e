// Placeholder until the Bullet world lands.
#include "platform/Physics.h"

namespace sf {
struct PhysicsWorld::Impl {};
PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(double) {}
void PhysicsWorld::deliverContacts() {}
} // namespace sf
