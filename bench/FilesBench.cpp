// Reading big files: a component's fields object with many keys (each key checked against
// the others for repeats), an input script with many events and a scene whose references name
// one of many roots. Each grew quadratically once (200,000 keys took minutes); the figures per
// item should stay flat as the size grows.
#include "app/Content.h"
#include "app/InputScript.h"
#include "platform/core/Json.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void BM_ReadObjectWithManyKeys(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    std::string text = "{";
    for (int i = 0; i < keys; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}";
    for (auto _ : state) {
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(sf::parseJson(text, "keys.json", errors));
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_ReadObjectWithManyKeys)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReadInputScriptEvents(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    std::string text = R"({"events": [)";
    for (int i = 0; i < events; ++i)
        text +=
            (i ? "," : "") + std::string(R"({"at": )") + std::to_string(i * 0.01) + R"(, "tap": [540, 900]})";
    text += "]}";
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(sf::InputScript::parse(text, "input.json", error));
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_ReadInputScriptEvents)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

} // namespace

namespace sf {
namespace {

// `sawfield check` of a scene of 100,000 root objects, each with a constraint naming one root by
// path: the first or the last. Roots are found through the scope's index, so both take the
// same time (the last once took fifty times the first).
void BM_CheckNamingRoot(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    const bool last = state.range(1) != 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sawfield-bench-naming-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        const std::string target = "O" + std::to_string(last ? roots - 1 : 0);
        std::ofstream scene(dir / "scene.json");
        scene << R"({"name": "Naming", "objects": [)";
        for (int i = 0; i < roots; ++i)
            scene << (i ? "," : "") << R"({"name": "O)" << i
                  << R"(", "components": [{"type": "ParentConstraint", "fields": {"sources": [")" << target
                  << R"("]}}]})";
        scene << "]}";
        std::ofstream(dir / "build.json") << R"({"scenes": ["scene.json", "scene.json"]})";
    }
    for (auto _ : state) {
        int scenes = 0;
        const std::vector<std::string> errors = checkGameBuild((dir / "build.json").string(), scenes);
        if (!errors.empty()) state.SkipWithError(errors.front().c_str());
    }
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * roots);
}
BENCHMARK(BM_CheckNamingRoot)
    ->ArgNames({"roots", "last"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sf
