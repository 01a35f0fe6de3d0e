// The shipped game played by the autoplayer, as `sawfield sim --fresh --autoplay --levels N`
// plays it (with N = the build's levels), one frame at a time at 60 frames per second: how many times real
// time the headless run goes, and the worst frame of each scene (level load, first step, a big cut all land
// in some frame). Each level's line goes to standard error; the counters hold the whole run.
// SAWFIELD_SLOW_FRAME_MS=4 also lists every frame slower than 4 ms.
#include "app/Autoplay.h"
#include "app/Content.h"
#include "app/Runner.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace sf {
namespace {

constexpr double kFrame = 1.0 / 60;

struct SceneRun {
    std::string name;
    double gameSeconds = 0;
    double wallSeconds = 0;
    double worstFrameSeconds = 0;
    long worstFrame = 0;
};

std::vector<SceneRun> playShippedLevels() {
    std::vector<std::string> errors;
    auto build = loadGameBuild(bundledBuildFile(), errors);
    if (!build) throw std::runtime_error(errors.empty() ? "bundled build" : errors.front());
    std::vector<SceneRun> runs(1, SceneRun{"(start)"});
    // Every level of the build once: the scenes after the launch scene.
    Autoplayer autoplayer(AutoplaySettings{.levels = build->sceneCount() - 1});
    World world(WorldSettings{}, SettingsStore::inMemory());
    world.trace().addSink([&](const TraceEvent& e) {
        autoplayer.observe(world, e);
        if (e.event == "scene") runs.push_back({e.fields["name"].get<std::string>()});
    });
    world.setBuild(build);
    world.loadScene(0);
    world.loadPending();
    const char* slow = std::getenv("SAWFIELD_SLOW_FRAME_MS");
    const double slowFrameSeconds = slow ? std::atof(slow) / 1e3 : 0;
    while (!autoplayer.finished() && !autoplayer.gaveUp()) {
        autoplayer.beforeFrame(world);
        const auto began = std::chrono::steady_clock::now();
        world.frame(kFrame);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // A frame that loads a scene counts for the scene it loaded.
        SceneRun& r = runs.back();
        r.gameSeconds += kFrame;
        r.wallSeconds += wall;
        if (slowFrameSeconds > 0 && wall > slowFrameSeconds)
            std::fprintf(stderr, "slow frame: %s at %.2f s, %.2f ms\n", r.name.c_str(), r.gameSeconds,
                         wall * 1e3);
        if (wall > r.worstFrameSeconds) {
            r.worstFrameSeconds = wall;
            r.worstFrame = world.frameCount();
        }
    }
    if (!autoplayer.finished()) throw std::runtime_error("the autoplayer gave up a level");
    return runs;
}

void BM_AutoplayShippedLevels(benchmark::State& state) {
    std::vector<SceneRun> runs;
    for (auto _ : state)
        runs = playShippedLevels();
    double game = 0, wall = 0, worst = 0;
    for (const SceneRun& r : runs) {
        if (r.gameSeconds == 0) continue; // the launch scene hands over in its first frame
        game += r.gameSeconds;
        wall += r.wallSeconds;
        worst = std::max(worst, r.worstFrameSeconds);
        std::fprintf(
            stderr, "%-10s %7.1f game s %6.2f wall s %6.1fx real time, worst frame %5.2f ms (frame %ld)\n",
            r.name.c_str(), r.gameSeconds, r.wallSeconds,
            r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0, r.worstFrameSeconds * 1e3, r.worstFrame);
    }
    state.counters["game_s"] = game;
    state.counters["x_real_time"] = wall > 0 ? game / wall : 0;
    state.counters["worst_frame_ms"] = worst * 1e3;
}

BENCHMARK(BM_AutoplayShippedLevels)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace sf
