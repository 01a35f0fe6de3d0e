// One object holding N box colliders (all at one place, as a scene that copies one collider
// many times has them), with or without a rigid body (argument 2: 0 static, 1 dynamic): the
// object is made, 2 s of play run with a ball falling onto it, and the world goes. This is
// load, play and teardown together, the path that once rebuilt the whole object for every
// collider that came or went.
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ManyCollidersOnOneObject(benchmark::State& state) {
    const int colliders = static_cast<int>(state.range(0));
    const bool dynamic = state.range(1) != 0;
    for (auto _ : state) {
        auto world = std::make_unique<sf::World>();
        sf::SceneObject& floor = world->createObject("floor");
        floor.transform().setPosition({0, -2, 0});
        floor.addComponent<sf::BoxCollider>()->setSize({20, 1, 20});
        sf::SceneObject& many = world->createObject("many");
        for (int i = 0; i < colliders; ++i)
            many.addComponent<sf::BoxCollider>();
        if (dynamic) many.addComponent<sf::RigidBody>();
        sf::SceneObject& ball = world->createObject("ball");
        ball.transform().setPosition({0.2f, 3, 0.1f});
        ball.addComponent<sf::SphereCollider>()->setRadius(0.25f);
        ball.addComponent<sf::RigidBody>();
        for (int frame = 0; frame < 100; ++frame)
            world->frame(0.02);
        world.reset();
    }
    state.SetItemsProcessed(state.iterations() * colliders);
}

BENCHMARK(BM_ManyCollidersOnOneObject)
    ->ArgsProduct({{250, 1000, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
