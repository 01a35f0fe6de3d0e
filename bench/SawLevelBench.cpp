// The saw-cutting level at scale: a 10,000-piece field made with the level maker
// (bench/levels, regenerate with `sawfield make-level bench/levels/field-10000.txt --name
// Field10000 --capacity 60 --tolerance 6 --out bench/levels/level-10000.json`).
// Measured: loading the level, our whole frame while a saw cuts and cut pieces fall, and
// raw Bullet stepping the very same world with the same settings. At 50 frames per second
// each frame holds exactly one physics step, so the two compare one to one.
#include "bench/Builds.h"
#include "platform/core/Json.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"
#include "sawlevel/GManager.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace sf {
namespace {

constexpr double kFrame = 0.02;

// Scene start: the field prepares its pieces, the first saw is made.
std::unique_ptr<World> startLevel() {
    return startFirstScene(buildOnce(kBenchLevelBuild), kFrame);
}

// Keeps a saw in the field: throws whenever one waits.
void keepCutting(World& world) {
    static Ref<GManager> cached;
    if (!cached)
        cached = world.findComponent<GManager>(); // the benchmark's own lookups stay out of the figures
    GManager* gm = cached.get();
    if (!gm) return;
    gm->setGameRunning(true);
    if (!gm->sawFlying() && gm->currentSaw()) gm->ThrowTestere({0.4f, 0.0f, 0.0f});
}

// Runs the level until cut pieces are falling, the state both frame benchmarks measure.
std::unique_ptr<World> cuttingLevel() {
    auto world = startLevel();
    for (int i = 0; i < 150; ++i) {
        keepCutting(*world);
        world->frame(kFrame);
    }
    return world;
}

void BM_LoadLevel10000(benchmark::State& state) {
    buildOnce(kBenchLevelBuild);
    for (auto _ : state) {
        auto world = startLevel();
        benchmark::DoNotOptimize(world->objectCount());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

void BM_ReadBuild10000(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto b = loadGameBuild(kBenchLevelBuild, errors);
        benchmark::DoNotOptimize(b.get());
    }
}

// The JSON half of reading: the level's 2.3 MB of text into a document, the file read once.
void BM_ParseLevel10000(benchmark::State& state) {
    std::ifstream in(std::string(SAWFIELD_SOURCE_DIR) + "/bench/levels/level-10000.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto doc = parseJson(text, "level-10000.json", errors);
        if (!doc) throw std::runtime_error(errors.empty() ? "bench level" : errors.front());
        benchmark::DoNotOptimize(doc->size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_OurFrame10000(benchmark::State& state) {
    auto world = cuttingLevel();
    int frames = 0;
    for (auto _ : state) {
        keepCutting(*world);
        world->frame(kFrame);
        if (++frames == 1500) { // a fresh field before this one runs dry
            state.PauseTiming();
            world = cuttingLevel();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = static_cast<double>(world->physics().bodyCount());
}

// The same run as BM_OurFrame10000, timing only Bullet's own step inside each frame: the
// world raw Bullet steps is exactly ours, frame for frame.
void BM_RawBulletStep10000(benchmark::State& state) {
    auto world = cuttingLevel();
    int frames = 0;
    for (auto _ : state) {
        const double before = world->physics().simulationSeconds();
        keepCutting(*world);
        world->frame(kFrame);
        state.SetIterationTime(world->physics().simulationSeconds() - before);
        if (++frames == 1500) {
            world = cuttingLevel();
            frames = 0;
        }
    }
}

BENCHMARK(BM_ReadBuild10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevel10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLevel10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurFrame10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sf
