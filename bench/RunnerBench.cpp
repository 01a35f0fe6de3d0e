// The runner: one frame of a chain of 100 pieces swerving after the character while scale
// waves run along it (a pickup every half second at the front, the oldest piece deleted to
// keep the length), and the autoplayer playing each shipped runner track from its scene to
// the finish (wall time per track; the track's game seconds as a counter).
#include "app/Autoplay.h"
#include "bench/Builds.h"
#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace sf {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void trigger(SceneObject& o) {
    o.addComponent<RigidBody>()->setKinematic(true);
    auto* box = o.addComponent<BoxCollider>();
    box->setSize({0.9f, 0.4f, 0.9f});
    box->setTrigger(true);
}

class Chain {
public:
    explicit Chain(int length) {
        world.setLog(std::make_unique<StdLog>(world.trace(), false));
        SceneObject& p = world.createObject("Player", &runner.transform());
        player = &p;
        p.setTag("Player");
        main = p.addComponent<MainPlatformManager>();
        trigger(p);
        p.addComponent<PlatformManager>();
        for (int i = 0; i < length; ++i)
            pickAtFront();
    }
    // A loose piece meets the front of the chain.
    void pickAtFront() {
        SceneObject& o = world.createObject("Piece");
        o.setTag("Platform");
        o.transform().setPosition(player->transform().position() + Vec3(0, 0, main->platformList.size()));
        trigger(o);
        o.addComponent<PlatformManager>()->setEnabled(false);
        o.addComponent<ParentConstraint>()->translateX = false;
        Transform* front = main->platformList.back().get();
        front->object().getComponent<PlatformManager>()->onTriggerEnter(*o.getComponent<Collider>());
    }
    void frame() {
        ++frames_;
        // The character swerves across the track and runs forward.
        const double t = frames_ * kFrame;
        runner.transform().setPosition(
            {static_cast<float>(4 * std::sin(t * 2)), 0, static_cast<float>(8 * t)});
        if (frames_ % 30 == 0) {
            main->platformList[1]->object().getComponent<PlatformManager>()->DeletePlatform();
            pickAtFront();
        }
        world.frame(kFrame);
    }

    World world;
    SceneObject& runner = world.createObject("Runner");
    SceneObject* player = nullptr;
    MainPlatformManager* main = nullptr;

private:
    long frames_ = 0;
};

void BM_RunnerFrameChain100(benchmark::State& state) {
    Chain chain(100);
    for (int i = 0; i < 120; ++i)
        chain.frame(); // waves under way
    for (auto _ : state)
        chain.frame();
    state.counters["pieces"] = chain.main->pieceCount();
}
BENCHMARK(BM_RunnerFrameChain100)->Unit(benchmark::kMicrosecond);

// Plays the track at build index `scene` with the autoplayer from a fresh store; game seconds.
double playTrack(int scene) {
    World world;
    world.setLog(std::make_unique<StdLog>(world.trace(), false));
    world.setBuild(shippedBuild());
    Autoplayer autoplayer(AutoplaySettings{.levels = 1});
    world.trace().addSink([&](const TraceEvent& e) { autoplayer.observe(world, e); });
    world.loadScene(scene);
    world.loadPending();
    while (!autoplayer.finished() && world.time() < 300) {
        autoplayer.beforeFrame(world);
        world.frame(kFrame);
    }
    if (!autoplayer.finished()) throw std::runtime_error("autoplay did not win the track");
    return world.time();
}

void BM_AutoplayRunnerTrack(benchmark::State& state) {
    shippedBuild();
    double seconds = 0;
    for (auto _ : state)
        seconds = playTrack(static_cast<int>(state.range(0)));
    state.counters["game_seconds"] = seconds;
}
BENCHMARK(BM_AutoplayRunnerTrack)->Arg(11)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace sf
