// One frame of an idle hub at its busiest: the shipped meadow with its three throwers bought
// (each holding its cap of 100 thrown money objects on the ground, 300 in all) and the
// character walking to and fro with six balls trailing behind it.
#include "bench/Builds.h"
#include "frame/UIManager.h"
#include "movement/BallDistributorManager.h"
#include "movement/IdleCharacter.h"
#include "platform/scene/World.h"
#include "platform/ui/FloatingJoystick.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace sf {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMeadow = 4; // build index of the meadow in the shipped build

int thrownMoney(World& world) {
    int n = 0;
    for (SceneObject* m : world.findAllWithTag("Money"))
        n += m->name() == "Money(Clone)";
    return n;
}

std::unique_ptr<World> busyMeadow() {
    auto world = std::make_unique<World>();
    world->setLog(std::make_unique<StdLog>(world->trace(), false));
    for (const char* zone : {"MeadowGarden", "MeadowPond", "MeadowMill"})
        world->store().setInt(std::string("IsBought") + zone, 1);
    world->store().setFloat("Money", 0);
    world->setBuild(shippedBuild());
    world->loadScene(kMeadow);
    world->loadPending();
    world->frame(kFrame);
    UIManager::OnStart.raise();
    auto* shelf = world->findComponent<BallDistributorManager>();
    for (int i = 0; i < 6; ++i)
        shelf->GetBall();
    for (int i = 0; i < 32 * 60; ++i)
        world->frame(kFrame); // the throwers fill their caps
    return world;
}

void BM_HubFrame300MoneySixBalls(benchmark::State& state) {
    auto world = busyMeadow();
    auto* stick = world->findComponent<FloatingJoystick>();
    auto* character = world->findComponent<IdleCharacter>();
    long frames = 0;
    for (auto _ : state) {
        if (frames % 120 == 0)
            stick->setValue({(frames / 120) % 2 ? -1.0f : 1.0f, 0}); // to and fro along z = -12
        world->frame(kFrame);
        ++frames;
    }
    state.counters["thrown"] = thrownMoney(*world);
    state.counters["balls"] = static_cast<double>(character->stackingBallList.size());
    state.counters["objects"] = static_cast<double>(world->objectCount());
}
BENCHMARK(BM_HubFrame300MoneySixBalls)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sf
