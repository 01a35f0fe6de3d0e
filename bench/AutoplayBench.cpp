// The shipped game played by the autoplayer, as `sawfield sim --fresh --autoplay --levels N`
// plays it (with N = the build's levels), one frame at a time at 60 frames per second: how many times real
// time the headless run goes, and how long the frames of each scene take. A scene's frames fall in three
// kinds, reported apart since they have different causes: its load frame (the frame that unloads the last
// scene and builds this one; it counts for the scene it loaded), its first frame (every component's scene
// start) and its play frames (cuts, falling pieces, collectors, the sweep at the end). Each scene's line goes
// to standard error, then the worst of each kind of scene and the five slowest scenes; the counters hold the
// whole run. SAWFIELD_SLOW_FRAME_MS=4 also lists every frame slower than 4 ms.
#include "app/Autoplay.h"
#include "app/Runner.h"
#include "bench/Builds.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sf {
namespace {

constexpr double kFrame = 1.0 / 60;

struct SceneRun {
    std::string name;
    std::string kind = "(start)"; // from the fields of its "level_done" line
    std::vector<double> frameMs;  // [0] the load frame, [1] the first frame, then the play frames
    double gameSeconds() const { return static_cast<double>(frameMs.size()) * kFrame; }
    double wallSeconds() const {
        double sum = 0;
        for (double ms : frameMs)
            sum += ms / 1e3;
        return sum;
    }
    double loadMs() const { return frameMs.empty() ? 0 : frameMs[0]; }
    double firstMs() const { return frameMs.size() < 2 ? 0 : frameMs[1]; }
    // The slowest play frame and its index among the scene's frames.
    std::size_t worstPlayFrame() const {
        std::size_t worst = 0;
        for (std::size_t i = 2; i < frameMs.size(); ++i)
            if (worst == 0 || frameMs[i] > frameMs[worst]) worst = i;
        return worst;
    }
    double worstPlayMs() const { return worstPlayFrame() ? frameMs[worstPlayFrame()] : 0; }
    double worstMs() const { return frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end()); }
};

// The frame time below which 99 % of `ms` fall (nearest rank).
double p99(std::vector<double> ms) {
    if (ms.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
    const std::size_t k = std::clamp<std::size_t>(rank, 1, ms.size()) - 1;
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(k), ms.end());
    return ms[k];
}

// The kind of scene, told by what its player reports when the level ends.
std::string kindOf(const Json& fields) {
    if (fields.contains("throws")) return "saw level";
    if (fields.contains("zones")) return "hub";
    if (fields.contains("picked")) return "runner";
    return "other";
}

std::vector<SceneRun> playShippedLevels() {
    const auto build = shippedBuild();
    std::vector<SceneRun> runs(1);
    runs.back().name = "(start)";
    // Every level of the build once: the scenes after the launch scene.
    Autoplayer autoplayer(AutoplaySettings{.levels = build->sceneCount() - 1});
    World world(WorldSettings{}, SettingsStore::inMemory());
    world.trace().addSink([&](const TraceEvent& e) {
        autoplayer.observe(world, e);
        if (e.event == "scene") runs.emplace_back().name = e.fields["name"].get<std::string>();
        if (e.event == "level_done") runs.back().kind = kindOf(e.fields);
    });
    world.setBuild(build);
    world.loadScene(0);
    world.loadPending();
    const char* slow = std::getenv("SAWFIELD_SLOW_FRAME_MS");
    const double slowFrameMs = slow ? std::atof(slow) : 0;
    while (!autoplayer.finished() && !autoplayer.gaveUp()) {
        autoplayer.beforeFrame(world);
        const auto began = std::chrono::steady_clock::now();
        world.frame(kFrame);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        // A frame that loads a scene counts for the scene it loaded.
        SceneRun& r = runs.back();
        r.frameMs.push_back(ms);
        if (slowFrameMs > 0 && ms > slowFrameMs)
            std::fprintf(stderr, "slow frame: %s frame %zu (%s) at %.2f s, %.2f ms\n", r.name.c_str(),
                         r.frameMs.size() - 1,
                         r.frameMs.size() == 1   ? "load"
                         : r.frameMs.size() == 2 ? "first"
                                                 : "play",
                         r.gameSeconds(), ms);
    }
    if (!autoplayer.finished()) throw std::runtime_error("the autoplayer gave up a level");
    return runs;
}

void BM_AutoplayShippedLevels(benchmark::State& state) {
    std::vector<SceneRun> runs;
    for (auto _ : state)
        runs = playShippedLevels();
    struct Kind {
        double load = 0, first = 0, play = 0;
        std::vector<double> frames;
    };
    std::map<std::string, Kind> kinds;
    std::vector<const SceneRun*> scenes;
    std::vector<double> all;
    double game = 0, wall = 0;
    std::fprintf(stderr, "%-10s %-9s %7s %6s %7s %7s %7s %11s %7s\n", "scene", "kind", "game s", "wall s",
                 "x real", "load ms", "1st ms", "play ms (s)", "p99 ms");
    for (const SceneRun& r : runs) {
        if (r.frameMs.size() < 2) continue; // the launch scene hands over in its first frame
        game += r.gameSeconds();
        wall += r.wallSeconds();
        Kind& k = kinds[r.kind];
        k.load = std::max(k.load, r.loadMs());
        k.first = std::max(k.first, r.firstMs());
        k.play = std::max(k.play, r.worstPlayMs());
        k.frames.insert(k.frames.end(), r.frameMs.begin(), r.frameMs.end());
        all.insert(all.end(), r.frameMs.begin(), r.frameMs.end());
        scenes.push_back(&r);
        std::fprintf(stderr, "%-10s %-9s %7.1f %6.2f %6.0fx %7.2f %7.2f %5.2f (%5.1f) %7.2f\n",
                     r.name.c_str(), r.kind.c_str(), r.gameSeconds(), r.wallSeconds(),
                     r.gameSeconds() / r.wallSeconds(), r.loadMs(), r.firstMs(), r.worstPlayMs(),
                     static_cast<double>(r.worstPlayFrame()) * kFrame, p99(r.frameMs));
    }
    std::fprintf(stderr, "worst frame by kind of scene (load / first / play), p99 over its frames:\n");
    for (const auto& [name, k] : kinds)
        std::fprintf(stderr, "  %-9s load %5.2f ms, first %5.2f ms, play %5.2f ms; p99 %5.2f ms\n",
                     name.c_str(), k.load, k.first, k.play, p99(k.frames));
    std::sort(scenes.begin(), scenes.end(),
              [](const SceneRun* a, const SceneRun* b) { return a->worstMs() > b->worstMs(); });
    std::fprintf(stderr, "slowest scenes (worst frame, worst play frame):");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, scenes.size()); ++i)
        std::fprintf(stderr, " %s %.2f/%.2f ms", scenes[i]->name.c_str(), scenes[i]->worstMs(),
                     scenes[i]->worstPlayMs());
    std::fprintf(stderr, "\n");
    double worstLoad = 0, worstFirst = 0, worstPlay = 0;
    for (const auto& [name, k] : kinds) {
        worstLoad = std::max(worstLoad, k.load);
        worstFirst = std::max(worstFirst, k.first);
        worstPlay = std::max(worstPlay, k.play);
    }
    state.counters["game_s"] = game;
    state.counters["x_real_time"] = wall > 0 ? game / wall : 0;
    state.counters["worst_frame_ms"] = std::max({worstLoad, worstFirst, worstPlay});
    state.counters["load_frame_ms"] = worstLoad;
    state.counters["first_frame_ms"] = worstFirst;
    state.counters["play_frame_ms"] = worstPlay;
    state.counters["p99_ms"] = p99(all);
}

BENCHMARK(BM_AutoplayShippedLevels)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace sf
