// Drawing one frame on Mesa's software renderer, offscreen, at 540 x 960: the 10,000-piece
// level, and a frame of each kind of scene the bundled build ships. Each iteration draws the
// whole picture and waits for it (glFinish), so the time is what a frame costs to show.
// A program of its own: it builds only with the render library.
#include "app/Content.h"
#include "platform/scene/World.h"
#include "render/FrameRenderer.h"
#include "render/GameWindow.h"
#include "render/Gl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace sf {
namespace {

constexpr int kWidth = 540, kHeight = 960;
FrameRenderer* gRenderer = nullptr;

// A world at the start of a scene: loaded, one frame run (scene start, first step).
std::unique_ptr<World> worldAt(const std::string& build, int scene) {
    std::vector<std::string> errors;
    auto loaded = loadGameBuild(build, errors);
    if (!loaded) {
        for (auto& e : errors)
            std::cerr << e << '\n';
        return nullptr;
    }
    auto w = std::make_unique<World>();
    w->setBuild(loaded);
    w->loadScene(scene);
    w->loadPending();
    for (int i = 0; i < 30; ++i)
        w->frame(1.0 / 60);
    return w;
}

void drawFrames(benchmark::State& state, World& world) {
    SceneDrawStats stats;
    gRenderer->draw(world, kWidth, kHeight); // shaders compile on first use
    glFinish();
    for (auto _ : state) {
        stats = gRenderer->draw(world, kWidth, kHeight);
        glFinish();
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["ns_per_instance"] = benchmark::Counter(
        stats.instances, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DrawFrame10000(benchmark::State& state) {
    auto world = worldAt(std::string(SAWFIELD_SOURCE_DIR) + "/bench/levels/build.json", 0);
    if (!world) return state.SkipWithError("cannot load the 10,000-piece level");
    drawFrames(state, *world);
}
BENCHMARK(BM_DrawFrame10000)->Unit(benchmark::kMillisecond);

// Every scene of the bundled build, named after it (the launch scene hands over at once).
void registerShippedScenes() {
    std::vector<std::string> errors;
    const std::string file = bundledBuildFile();
    auto build = loadGameBuild(file, errors);
    if (!build) return;
    for (int i = 0; i < build->sceneCount(); ++i)
        benchmark::RegisterBenchmark(("BM_DrawShippedScene/" + build->sceneName(i)).c_str(),
                                     [file, i](benchmark::State& state) {
                                         auto world = worldAt(file, i);
                                         if (!world)
                                             return state.SkipWithError("cannot load the bundled build");
                                         drawFrames(state, *world);
                                     })
            ->Unit(benchmark::kMillisecond);
}

} // namespace
} // namespace sf

int main(int argc, char** argv) {
    // Offscreen on the software renderer unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    auto window = sf::GameWindow::open(
        {.width = sf::kWidth, .height = sf::kHeight, .hidden = true, .vsync = false}, error);
    if (!window) {
        std::cerr << "render bench: " << error << '\n';
        return 1;
    }
    std::cerr << "drawing on " << window->rendererName() << '\n';
    sf::FrameRenderer renderer;
    sf::gRenderer = &renderer;
    sf::registerShippedScenes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
